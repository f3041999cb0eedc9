// A file that is not a store, or is damaged: one warning, the file kept aside, a fresh store.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <memory>

#include "StoreSql.h"
#include "StoreTestSupport.h"
#include "platform/core/Log.h"
#include "platform/store/Store.h"

using engine::LogCapture;
using engine::LogLevel;
using engine::Store;
using namespace store_test;

namespace {

// Checks what a Store does when its path holds something it can't use: it warns once, moves the
// old content to a "damaged" name and starts empty. Most tests put something at File(), capture
// the log, open a Store, and then look at the warnings, at what Aside() finds and at the values a
// reopened store returns. The capture must exist before the step whose warnings are counted. A
// store has to be closed before the next one opens the same file, because an open store holds a
// lock. An empty file, an unusable path and a locked file are the cases where nothing is moved.
class StoreDamagedFile : public ::testing::Test {
protected:
    std::filesystem::path File() const { return dir / "store.db"; }

    // The search goes by prefix, so a journal moved along with its database is found too. Sort the
    // result before relying on its order.
    std::vector<std::filesystem::path> Aside() const {
        return FilesStartingWith(dir.Path(), "store.db.damaged-");
    }

    TempDir dir;
};

/// A real store with enough values to span several database pages.
void WriteRealStore(const std::filesystem::path& file) {
    Store store(file);
    // The values alone come to 200 × 200 = 40,000 bytes, about ten pages of 4096, so cutting or
    // overwriting later pages really destroys data. The store closes on return, before the caller
    // damages the file.
    for (int i = 0; i < 200; ++i) store.SetString("key" + std::to_string(i), std::string(200, 'v'));
    store.SetInt("AdsPlayed", 5);
    ASSERT_TRUE(store.Flush());
}

// The name labels a failing case, and in the folder and pipe test it must also match the reason
// the store logs. The function gets a path where nothing exists yet and has to create what the
// store will find.
struct DamageCase {
    const char* name;
    std::function<void(const std::filesystem::path&)> damage;
};

}  // namespace

TEST_F(StoreDamagedFile, UnreadableFileIsKeptAsideWithOneWarningAndAFreshStoreWorks) {
    const std::vector<DamageCase> cases = {
        {"text that is not a database",
         [](const std::filesystem::path& f) { WriteBytes(f, "SaveData={\"gamesPlayed\":3}\n"); }},
        {"database truncated to half",
         [](const std::filesystem::path& f) {
             WriteRealStore(f);
             std::filesystem::resize_file(f, std::filesystem::file_size(f) / 2);
         }},
        {"database truncated to its first page",
         [](const std::filesystem::path& f) {
             WriteRealStore(f);
             // The first page carries the SQLite header, so the file still starts like a database
             // and the fault lies in the pages that are gone.
             std::filesystem::resize_file(f, 4096);
         }},
        {"database with a page overwritten",
         [](const std::filesystem::path& f) {
             WriteRealStore(f);
             std::string bytes = ReadBytes(f);
             // This fills bytes 8192 to 12287, the third page, and leaves the header and the
             // file's length as they were.
             for (std::size_t i = 2 * 4096; i < 3 * 4096 && i < bytes.size(); ++i)
                 bytes[i] = static_cast<char>(0xA5);
             WriteBytes(f, bytes);
         }},
        {"database of another program",
         [](const std::filesystem::path& f) {
             // This database and the next two are intact as SQLite files. They must be turned down
             // for what they contain, so that another program's data isn't written into.
             RunSql(f, "PRAGMA application_id=1234; CREATE TABLE notes(text)");
         }},
        {"database of another program that carries no application id",
         [](const std::filesystem::path& f) {
             RunSql(f, "CREATE TABLE notes(text); INSERT INTO notes VALUES('x')");
         }},
        {"database whose entries table has other columns",
         [](const std::filesystem::path& f) { RunSql(f, "CREATE TABLE entries(a, b, c)"); }},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the folder for each case keeps files set aside earlier out of the count below.
        std::filesystem::remove_all(dir.Path());
        std::filesystem::create_directories(dir.Path());
        c.damage(File());
        // The bytes are read before the store opens, since they are compared with the file set
        // aside.
        const std::string original = ReadBytes(File());

        LogCapture log;
        log.SetEcho(false);
        {
            Store store(File());
            EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
            EXPECT_EQ(log.Lines().size(), 1u);
            EXPECT_TRUE(log.Contains("is not a readable store"));
            EXPECT_TRUE(store.IsPersistent());
            EXPECT_FALSE(store.HasKey("AdsPlayed"));  // a fresh, empty store

            std::vector<std::filesystem::path> aside = Aside();
            ASSERT_EQ(aside.size(), 1u);
            // Comparing inside EXPECT_TRUE keeps a failure from printing the whole binary file.
            EXPECT_TRUE(ReadBytes(aside[0]) == original);  // nothing of the old file is lost
            EXPECT_TRUE(log.Contains(aside[0].string()));

            store.SetInt("AdsPlayed", 9);
            EXPECT_TRUE(store.Flush());
        }
        Store reopened(File());
        EXPECT_EQ(reopened.GetInt("AdsPlayed"), 9);
        EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);  // the fresh file opens quietly
    }
}

TEST_F(StoreDamagedFile, JournalOfTheDamagedFileGoesAsideWithIt) {
    WriteBytes(File(), "not a database");
    WriteBytes(dir / "store.db-journal", "journal bytes");
    LogCapture log;
    log.SetEcho(false);
    Store store(File());
    std::vector<std::filesystem::path> aside = Aside();
    ASSERT_EQ(aside.size(), 2u);
    // The database's name is a prefix of its journal's name, so sorting puts the database first.
    std::sort(aside.begin(), aside.end());
    EXPECT_EQ(ReadBytes(aside[0]), "not a database");
    EXPECT_EQ(aside[1].string(), aside[0].string() + "-journal");
    EXPECT_EQ(ReadBytes(aside[1]), "journal bytes");
    // SQLite pairs a journal with a database by name. One left behind could be taken for the new
    // store's own and rolled back into it.
    EXPECT_FALSE(std::filesystem::exists(dir / "store.db-journal"));
}

TEST_F(StoreDamagedFile, EachDamagedFileGetsItsOwnNameAside) {
    LogCapture log;
    log.SetEcho(false);
    // Both rounds use the same path in quick succession, so a repeated name would let the second
    // file replace the first.
    for (const char* garbage : {"first garbage", "second garbage"}) {
        WriteBytes(File(), garbage);
        Store store(File());
    }
    std::vector<std::string> kept;
    for (const auto& p : Aside()) kept.push_back(ReadBytes(p));
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"first garbage", "second garbage"}));
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 2);
}

TEST_F(StoreDamagedFile, EmptyFileIsAFreshStoreWithoutWarning) {
    WriteBytes(File(), "");
    LogCapture log;
    log.SetEcho(false);
    Store store(File());
    EXPECT_EQ(log.Lines().size(), 0u);
    EXPECT_TRUE(store.IsPersistent());
    EXPECT_TRUE(Aside().empty());
}

TEST_F(StoreDamagedFile, FileDamagedWhileOpenIsReplacedAtTheFlushWithEverythingInMemory) {
    // Held by pointer so that the store can be closed in mid-test, before the file is opened
    // again.
    auto store = std::make_unique<Store>(File());
    store->SetString("SaveData", "{}");
    store->SetInt("AdsPlayed", 1);
    ASSERT_TRUE(store->Flush());
    WriteBytes(File(), "overwritten by something else");

    LogCapture log;
    log.SetEcho(false);
    store->SetInt("AdsPlayed", 2);
    // Only AdsPlayed has changed since the last flush, but the file on disk is now useless, so
    // this flush must write the unchanged SaveData as well.
    EXPECT_TRUE(store->Flush());
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
    ASSERT_EQ(Aside().size(), 1u);
    EXPECT_EQ(ReadBytes(Aside()[0]), "overwritten by something else");

    store.reset();
    Store reopened(File());
    EXPECT_EQ(reopened.GetString("SaveData"), "{}");  // flushed before the damage, written again
    EXPECT_EQ(reopened.GetInt("AdsPlayed"), 2);
}

TEST_F(StoreDamagedFile, PathThatCannotBeOpenedRunsInMemoryAndTouchesNothing) {
    WriteBytes(dir / "data", "keep me");  // a file where the data folder should be
    // The parent of this path is a plain file, so no database can be created there and there is
    // nothing to set aside.
    const std::filesystem::path file = dir / "data" / "store.db";
    LogCapture log;
    log.SetEcho(false);
    Store store(file);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("in memory only"));
    EXPECT_FALSE(store.IsPersistent());

    store.SetInt("AdsPlayed", 3);
    EXPECT_EQ(store.GetInt("AdsPlayed"), 3);
    // A failed flush reports false and keeps the change pending, and it adds no second warning to
    // the one given on opening.
    EXPECT_FALSE(store.Flush());
    EXPECT_TRUE(store.HasPendingChanges());
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
    EXPECT_EQ(ReadBytes(dir / "data"), "keep me");
}

TEST_F(StoreDamagedFile, AFolderOrANamedPipeInPlaceOfTheFileIsKeptAsideWithoutWaiting) {
    const std::vector<DamageCase> cases = {
        {"a folder",
         [](const std::filesystem::path& f) {
             std::filesystem::create_directories(f);
             WriteBytes(f / "inside", "keep me");
         }},
        {"a named pipe", [](const std::filesystem::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0644), 0); }},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir.Path());
        std::filesystem::create_directories(dir.Path());
        c.damage(File());
        LogCapture log;
        log.SetEcho(false);
        {
            Store store(File());  // opening a pipe for reading would block here for ever
            EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
            EXPECT_TRUE(log.Contains(std::string("is not a readable store (") + c.name));
            EXPECT_TRUE(store.IsPersistent());
            store.SetInt("AdsPlayed", 4);
            EXPECT_TRUE(store.Flush());
        }
        std::vector<std::filesystem::path> aside = Aside();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(std::filesystem::is_directory(aside[0]), std::string(c.name) == "a folder");
        // The temporary store opens after the first has closed, and shows that the replacement is
        // an ordinary file that keeps its values.
        EXPECT_EQ(Store(File()).GetInt("AdsPlayed"), 4);
    }
}

TEST_F(StoreDamagedFile, ASecondStoreOnTheSameFileWarnsAndKeepsToMemory) {
    // The second store stands for a second game on the same data folder.
    auto first = std::make_unique<Store>(File());
    first->SetInt("AdsPlayed", 1);
    ASSERT_TRUE(first->Flush());
    LogCapture log;
    log.SetEcho(false);
    {
        Store second(File());
        EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
        EXPECT_TRUE(log.Contains("in use by another running game"));
        EXPECT_FALSE(second.IsPersistent());
        // This value must stay in the second store's memory. Reading 1 at the end proves that it
        // never reached the file.
        second.SetInt("AdsPlayed", 50);
        EXPECT_FALSE(second.Flush());
    }
    // The first store must still be able to save after the second has come and gone, so the failed
    // attempt may not disturb its lock.
    first->SetInt("gamesPlayed", 2);
    EXPECT_TRUE(first->Flush());
    first.reset();
    Store next(File());  // the lock went with the first store
    EXPECT_TRUE(next.IsPersistent());
    EXPECT_EQ(next.GetInt("AdsPlayed"), 1);
    EXPECT_EQ(next.GetInt("gamesPlayed"), 2);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
}
