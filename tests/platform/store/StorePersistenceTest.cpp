// Values across a restart (closing and reopening the file), and what a flush writes.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <thread>

#include "StoreSql.h"
#include "StoreTestSupport.h"
#include "platform/core/Log.h"
#include "platform/store/Store.h"

using engine::Store;
using store_test::RunSql;
using store_test::TempDir;

namespace {

// GoogleTest makes a new fixture object for each test, so no test starts with the store another
// one left in `dir`. Closing a store and calling Open() again plays the restart. `dir` outlives
// the stores, which are locals of the test bodies.
class StorePersistence : public ::testing::Test {
protected:
    // Uses the same path on each call, so a second store finds what the first one flushed. The
    // tests close the earlier store, by scope or reset(), before they open the file again.
    std::unique_ptr<Store> Open() { return std::make_unique<Store>(dir / "store.db"); }
    TempDir dir;
};

}  // namespace

TEST_F(StorePersistence, FlushedStringsReadBackEqualAfterReopen) {
    // The explicit length 3 keeps the nul inside "a\0b"; built from the literal alone, the string
    // would end after "a". The empty value and the empty key are both real entries and must not be
    // taken for missing ones.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"SaveData", R"({"gamesPlayed":0,"lastUnlockedLevel":0,"musicOn":true,"soundOn":true})"},
        {"empty", ""},
        {"unicode", "Zoll \xc3\xbc \xe2\x82\xac \xf0\x9f\x8f\xb0"},
        {"embedded nul", std::string("a\0b", 3)},
        {"quotes and newlines", "it's \"x\"\n\tthen; DROP TABLE entries;"},
        {"long", std::string(100000, 'x')},
        {"", "value under the empty key"},
    };
    {
        // The inner scope closes this store before the next Open(), so the values checked below
        // can only come from the file.
        auto store = Open();
        for (const auto& [k, v] : cases) store->SetString(k, v);
        ASSERT_TRUE(store->Flush());
    }
    auto store = Open();
    for (const auto& [k, v] : cases) {
        EXPECT_TRUE(store->HasKey(k)) << k;
        // "default" is none of the stored values, so a lost key fails here even where the stored
        // value is the empty string.
        EXPECT_EQ(store->GetString(k, "default"), v) << k;
    }
}

TEST_F(StorePersistence, FlushedIntegersReadBackEqualAfterReopen) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"AdsPlayed", 3}, {"zero", 0}, {"negative", -17}, {"max", INT_MAX}, {"min", INT_MIN}};
    {
        auto store = Open();
        for (const auto& [k, v] : cases) store->SetInt(k, v);
        ASSERT_TRUE(store->Flush());
    }
    auto store = Open();
    for (const auto& [k, v] : cases) EXPECT_EQ(store->GetInt(k, 99), v) << k;
}

TEST_F(StorePersistence, WritesAreVisibleAtOnceAndPendingUntilFlushed) {
    auto store = Open();
    EXPECT_FALSE(store->HasPendingChanges());
    store->SetInt("AdsPlayed", 1);
    store->SetString("SaveData", "{}");
    EXPECT_EQ(store->GetInt("AdsPlayed"), 1);
    EXPECT_EQ(store->GetString("SaveData"), "{}");
    EXPECT_TRUE(store->HasPendingChanges());
    EXPECT_TRUE(store->Flush());
    EXPECT_FALSE(store->HasPendingChanges());
    EXPECT_TRUE(store->Flush());  // nothing left to write is still a success
}

TEST_F(StorePersistence, ChangesNotFlushedAreNotOnDiskAfterReopen) {
    {
        // No flush follows the last three changes, so closing the store must drop them: the
        // counter is back at 1, the deleted "SaveData" is there again and "late" never reached the
        // file.
        auto store = Open();
        store->SetInt("AdsPlayed", 1);
        store->SetString("SaveData", "first");
        ASSERT_TRUE(store->Flush());
        store->SetInt("AdsPlayed", 2);  // like the ad counter, written without a flush
        store->SetString("late", "never flushed");
        store->DeleteKey("SaveData");
    }
    auto store = Open();
    EXPECT_EQ(store->GetInt("AdsPlayed"), 1);
    EXPECT_EQ(store->GetString("SaveData"), "first");
    EXPECT_FALSE(store->HasKey("late"));
}

TEST_F(StorePersistence, AFlushThatFailsPartWayLeavesNothingOfItOnDisk) {
    auto store = Open();
    store->SetString("a", "old a");
    ASSERT_TRUE(store->Flush());
    // The third of three writes is refused, after the first two went into the transaction.
    RunSql(store->File(),
           "CREATE TRIGGER refuse BEFORE INSERT ON entries WHEN NEW.key = 'c' BEGIN SELECT RAISE(ABORT, "
           "'refused'); END");
    // "a" already has a row while "b" and "c" are new, so the rollback has to restore an
    // overwritten value as well as take back an added one.
    store->SetString("a", "new a");
    store->SetInt("b", 2);
    store->SetInt("c", 3);
    {
        engine::LogCapture log;
        log.SetEcho(false);
        EXPECT_FALSE(store->Flush());
        EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 1);
        EXPECT_TRUE(log.Contains("refused"));
    }
    EXPECT_TRUE(store->HasPendingChanges());
    EXPECT_EQ(store->GetString("a"), "new a");  // memory keeps the changes

    {
        // What a restart would find now: a copy, since the open store holds the file's lock.
        const std::filesystem::path copy = store->File().string() + ".copy";
        std::filesystem::copy_file(store->File(), copy);
        Store reader(copy);
        EXPECT_EQ(reader.GetString("a"), "old a");
        EXPECT_FALSE(reader.HasKey("b"));
        EXPECT_FALSE(reader.HasKey("c"));
    }

    // Once the obstacle is gone the same changes go out with the next flush.
    RunSql(store->File(), "DROP TRIGGER refuse");
    EXPECT_TRUE(store->Flush());
    store.reset();
    auto reopened = Open();
    EXPECT_EQ(reopened->GetString("a"), "new a");
    EXPECT_EQ(reopened->GetInt("b"), 2);
    EXPECT_EQ(reopened->GetInt("c"), 3);
}

TEST_F(StorePersistence, DeletionsReachDiskAtTheFlush) {
    {
        auto store = Open();
        store->SetInt("keep", 1);
        store->SetInt("drop", 2);
        ASSERT_TRUE(store->Flush());
        store->DeleteKey("drop");
        EXPECT_FALSE(store->HasKey("drop"));
        EXPECT_EQ(store->GetInt("drop", -1), -1);
        ASSERT_TRUE(store->Flush());
    }
    auto store = Open();
    EXPECT_TRUE(store->HasKey("keep"));
    EXPECT_FALSE(store->HasKey("drop"));
}

TEST_F(StorePersistence, DeleteAllThenNewValuesLeavesOnlyTheNewValuesOnDisk) {
    {
        auto store = Open();
        store->SetInt("a", 1);
        store->SetString("b", "x");
        ASSERT_TRUE(store->Flush());
        store->DeleteAll();
        EXPECT_FALSE(store->HasKey("a"));
        store->SetInt("c", 3);
        // "a" is set again after DeleteAll(), so the flush must clear the old rows before it
        // writes the new ones; the other way round, the 10 would be lost. "b" is not set again and
        // has to be gone.
        store->SetInt("a", 10);
        ASSERT_TRUE(store->Flush());
    }
    auto store = Open();
    EXPECT_EQ(store->GetInt("a"), 10);
    EXPECT_FALSE(store->HasKey("b"));
    EXPECT_EQ(store->GetInt("c"), 3);
}

TEST_F(StorePersistence, KeyReadAsTheOtherTypeGivesTheDefaultAndSettingReplacesTheType) {
    auto store = Open();
    store->SetString("s", "42");
    store->SetInt("n", 7);
    EXPECT_EQ(store->GetInt("s", -1), -1);  // text is never parsed as a number
    EXPECT_EQ(store->GetString("n", "none"), "none");
    EXPECT_TRUE(store->HasKey("s"));

    store->SetInt("s", 5);  // now an integer key
    store->SetString("n", "seven");
    ASSERT_TRUE(store->Flush());
    store.reset();
    auto reopened = Open();
    EXPECT_EQ(reopened->GetInt("s", -1), 5);
    // A key holds one type at a time: after the reopen, the text "42" must not turn up beside the
    // integer 5.
    EXPECT_EQ(reopened->GetString("s", "none"), "none");
    EXPECT_EQ(reopened->GetString("n"), "seven");
    EXPECT_EQ(reopened->GetInt("n", -1), -1);
}

TEST_F(StorePersistence, MissingKeysGiveTheCallersDefault) {
    auto store = Open();
    EXPECT_FALSE(store->HasKey("SaveData"));
    EXPECT_EQ(store->GetString("SaveData"), "");
    EXPECT_EQ(store->GetString("SaveData", "d"), "d");
    EXPECT_EQ(store->GetInt("AdsPlayed"), 0);
    EXPECT_EQ(store->GetInt("AdsPlayed", 4), 4);
}

TEST_F(StorePersistence, WritersOnSeveralThreadsLoseNothing) {
    constexpr int kThreads = 4, kRounds = 50;
    {
        auto store = Open();
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                std::string key = "thread" + std::to_string(t);
                for (int i = 1; i <= kRounds; ++i) {
                    // Read and write are two separate calls, so the sum comes out right only
                    // because each thread counts under its own key. On a shared key, two threads
                    // could read the same value and lose a step.
                    store->SetInt(key, store->GetInt(key) + 1);
                    store->SetString(key + "text", std::to_string(i));
                    // With 50 rounds, each thread flushes at 10, 20, 30, 40 and 50. The last flush
                    // comes after the thread's last write and none follows the join, so kRounds
                    // must stay a multiple of 10.
                    if (i % 10 == 0) {
                        EXPECT_TRUE(store->Flush());
                    }
                }
            });
        // The threads use the store by reference, so they must end before the scope closes it.
        for (auto& th : threads) th.join();
    }
    auto store = Open();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(store->GetInt("thread" + std::to_string(t)), kRounds);
        EXPECT_EQ(store->GetString("thread" + std::to_string(t) + "text"), std::to_string(kRounds));
    }
}
