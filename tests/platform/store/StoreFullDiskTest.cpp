// Drill: a save that cannot be written. The file size limit (setrlimit, no privileges needed)
// stands for a full disk: the flush fails with one warning, the record on disk stays as it was,
// and once space returns the next flush writes everything pending.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <memory>
#include <string>

#include "StoreTestSupport.h"
#include "platform/core/Log.h"
#include "platform/store/Store.h"

using engine::LogCapture;
using engine::LogLevel;
using engine::Store;

namespace {

/// Holds the process's file size limit at `bytes` (writes beyond it fail with EFBIG instead of
/// raising SIGXFSZ) and restores both afterwards.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() { Lift(); }
    void Lift() {
        if (!m_ok) return;
        setrlimit(RLIMIT_FSIZE, &m_old);
        signal(SIGXFSZ, m_oldHandler);
        m_ok = false;
    }
    bool Ok() const { return m_ok; }

private:
    rlimit m_old{};
    sighandler_t m_oldHandler = SIG_DFL;
    bool m_ok = false;
};

/// The "SaveData" text in the file, read as another process would.
std::string StoredSaveData(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM entries WHERE key = 'SaveData'", -1, &q, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(q) == SQLITE_ROW)
            out = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
        sqlite3_finalize(q);
    }
    sqlite3_close(db);
    return out;
}

}  // namespace

TEST(StoreFullDiskDrill, ASaveThatCannotBeWrittenKeepsThePreviousRecordAndTheNextSaveWritesEverything) {
    store_test::TempDir dir;
    const std::filesystem::path file = dir / "store.db";
    auto store = std::make_unique<Store>(file);
    const std::string before = "{\"gamesPlayed\":1,\"lastUnlockedLevel\":1}";
    store->SetString("SaveData", before);
    ASSERT_TRUE(store->Flush());

    const std::string big(256 * 1024, 'x');  // far more than the limit leaves room for
    const std::string after = "{\"gamesPlayed\":2,\"lastUnlockedLevel\":2}";
    LogCapture log;
    log.SetEcho(false);
    {
        FileSizeLimit limit(std::filesystem::file_size(file) + 1024);
        ASSERT_TRUE(limit.Ok());
        store->SetString("SaveData", after);
        store->SetString("Padding", big);
        store->SetInt("AdsPlayed", 7);
        EXPECT_FALSE(store->Flush());
        EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
        EXPECT_TRUE(log.Contains("the changes stay pending"));
        EXPECT_TRUE(store->HasPendingChanges());
        EXPECT_EQ(store->GetString("SaveData"), after);  // the game goes on with what it has
        limit.Lift();
        EXPECT_EQ(StoredSaveData(file), before) << "the record on disk is the previous one, whole";
    }
    EXPECT_TRUE(store->Flush());
    EXPECT_FALSE(store->HasPendingChanges());
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
    EXPECT_EQ(StoredSaveData(file), after);
    store.reset();
    Store reopened(file);
    EXPECT_EQ(reopened.GetString("Padding"), big);
    EXPECT_EQ(reopened.GetInt("AdsPlayed"), 7);
}
