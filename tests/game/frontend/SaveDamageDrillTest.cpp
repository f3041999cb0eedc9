// Drill: damaged saves. Whatever is in the data folder, the save manager starts, keeps the damaged
// copy aside (the record text under "SaveData.unreadable", a damaged database file beside the new
// one) and keeps the player's progress wherever it can still be read.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

#include "SaveWorld.h"
#include "game/frontend/SaveManager.h"
#include "platform/json/Json.h"
#include "platform/store/StoreTestSupport.h"

using namespace engine;
using game::SaveData;
using game::SaveManager;

namespace {

// Damages the stored save in two ways, as record text inside a working database and as the
// database file itself, and checks that the save manager starts each time. Each case plants its
// damage, starts a manager in a fresh world, compares the loaded record and the copy kept aside,
// then changes the level and saves. Reading the disk afterwards proves that saving still works
// after the damage. The cases share one store and folder, so each clears what the previous one
// left.
class SaveDamageDrill : public save_test::SaveTest {};

struct TextCase {
    const char* name;
    std::string stored;
    SaveData expected;
    // False where every known field reads, even if the text also holds members the record does not
    // know.
    bool keptAside;
};

// Matches by prefix because the rest of the name is not fixed; the result may hold folders as well
// as files.
std::vector<std::filesystem::path> DatabasesAside(const std::filesystem::path& dir) {
    return store_test::FilesStartingWith(dir, "store.db.damaged-");
}

}  // namespace

TEST_F(SaveDamageDrill, DamagedRecordTextIsKeptAsideAndWhatReadsIsKept) {
    const std::string megabyte(1 << 20, 'x');
    // Text that does not parse as a whole yields defaults only: the truncated case loses
    // gamesPlayed 3 and level 5, although both come before the cut. With wrong kinds just the bad
    // fields fall back, so level 5 and soundOn false survive.
    const std::vector<TextCase> cases = {
        {"garbled", "{\"gamesPlayed\":3,\"lastUnl\x01\xff", SaveData{}, true},
        {"truncated", R"({"gamesPlayed":3,"lastUnlockedLevel":5,"musicOn":fal)", SaveData{}, true},
        {"wrong kinds", R"({"gamesPlayed":[],"lastUnlockedLevel":5,"musicOn":"no","soundOn":false})",
         SaveData{0, 5, true, false}, true},
        {"1 MB of text", megabyte, SaveData{}, true},
        {"1 MB in an extra member", R"({"lastUnlockedLevel":4,"notes":")" + megabyte + R"("})",
         SaveData{0, 4, true, true}, false},
        {"extra members", R"({"lastUnlockedLevel":2,"coins":5,"extra":{"a":[1,2]}})",
         SaveData{0, 2, true, true}, false},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Also drops the copy from the previous case, which would otherwise satisfy the HasKey
        // check.
        Store().DeleteAll();
        Store().SetString("SaveData", c.stored);
        ASSERT_TRUE(Store().Flush());
        LogCapture logs;
        logs.SetEcho(false);
        {
            testing_support::TestWorld w;
            SaveManager& save = AddSaveManager(w);
            EXPECT_EQ(save.saveData, c.expected);
            EXPECT_EQ(Store().HasKey("SaveData.unreadable"), c.keptAside);
            if (c.keptAside) {
                EXPECT_EQ(StoredOnDisk("SaveData.unreadable"), c.stored);
            }
            save.saveData.lastUnlockedLevel = 6;  // the game goes on and saves
            save.Save();
        }
        // Cleared so that the next case's manager becomes the instance; a second manager would
        // remove its own component instead.
        game::SaveManager::instance = nullptr;
        // The changed level joins the fields that survived loading: the wrong-kinds case ends as
        // 0, 6, true, false.
        EXPECT_EQ(StoredOnDisk("SaveData"),
                  ToJson(SaveData{c.expected.gamesPlayed, 6, c.expected.musicOn, c.expected.soundOn}));
        EXPECT_EQ(logs.CountLevel(LogLevel::Error), 0);
    }
}

TEST_F(SaveDamageDrill, ADamagedDatabaseIsKeptAsideAndTheGameStartsAfresh) {
    struct DbCase {
        const char* name;
        void (*damage)(const std::filesystem::path& file);
    };
    // Three kinds of damage: a file cut to 100 bytes, one of unchanged size with other content,
    // and a non-empty folder at the file's path.
    const DbCase cases[] = {
        {"truncated", [](const std::filesystem::path& f) { std::filesystem::resize_file(f, 100); }},
        {"random bytes",
         [](const std::filesystem::path& f) {
             // The fixed seed gives the same bytes on every run, so a failure can be repeated.
             std::mt19937 random(7);
             std::string bytes(std::filesystem::file_size(f), '\0');
             for (char& b : bytes) b = static_cast<char>(random());
             store_test::WriteBytes(f, bytes);
         }},
        {"a folder",
         [](const std::filesystem::path& f) {
             // The file has to go first, as a directory cannot be created where a file of that
             // name exists.
             std::filesystem::remove(f);
             std::filesystem::create_directories(f / "inside");
         }},
    };
    const std::filesystem::path file = dir / engine::Store::kDefaultFileName;
    for (const DbCase& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all, because the folder case leaves a directory with content. Starting from none
        // makes the count of 1 below belong to this case.
        for (const auto& aside : DatabasesAside(dir.Path())) std::filesystem::remove_all(aside);
        Store().SetString("SaveData",
                          R"({"gamesPlayed":1,"lastUnlockedLevel":3,"musicOn":false,"soundOn":true})");
        ASSERT_TRUE(Store().Flush());
        // The record is flushed and the store closed before the file is touched, so the damage is
        // met when the store is next opened.
        engine::Store::CloseDefault();
        c.damage(file);

        LogCapture logs;
        logs.SetEcho(false);
        {
            testing_support::TestWorld w;
            SaveManager& save = AddSaveManager(w);
            EXPECT_EQ(save.saveData, SaveData{});  // nothing of the record could be read
            save.saveData.lastUnlockedLevel = 1;
            save.Save();
        }
        game::SaveManager::instance = nullptr;
        EXPECT_EQ(DatabasesAside(dir.Path()).size(), 1u) << "the damaged file is kept";
        EXPECT_TRUE(logs.Contains("is not a readable store"));
        EXPECT_TRUE(Store().IsPersistent());
        // musicOn is true again although false was stored, so nothing leaked over from the damaged
        // database.
        EXPECT_EQ(StoredOnDisk("SaveData"), ToJson(SaveData{0, 1, true, true}));
    }
}
