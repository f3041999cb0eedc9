// The save manager: first start, the one instance across scene loads, the stored form, and stored
// text that cannot be read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SaveWorld.h"
#include "game/frontend/SaveManager.h"
#include "platform/json/Json.h"

using namespace engine;
using game::SaveData;
using game::SaveManager;

namespace {

// Checks how the save manager loads, repairs and writes its record, and which manager stays in
// charge when there are two. Tests put text in the store, create a manager through AddSaveManager
// and compare its record, its events, the log and the disk. Listeners that must hear the start are
// attached in the callback, because loading is over when AddSaveManager returns. The parameterised
// test runs one set of checks over many stored texts, split by whether the text counts as
// unreadable.
constexpr const char* kFreshRecord =
    R"({"gamesPlayed":0,"lastUnlockedLevel":0,"musicOn":true,"soundOn":true})";

class SaveManagerTest : public save_test::SaveTest {};

TEST_F(SaveManagerTest, FirstStartStoresTheDefaultsOnDiskSavedBeforeLoadedAndLogsOnce) {
    // Capturing begins before the manager exists, as its warning is logged while it starts.
    LogCapture logs;
    testing_support::TestWorld w;
    std::vector<std::string> events;
    SaveManager& save = AddSaveManager(w, "Save", [&](SaveManager& s) {
        s.onDataSaved.AddListener([&] { events.push_back("saved"); });
        s.onDataLoaded.AddListener([&] { events.push_back("loaded"); });
    });

    EXPECT_EQ(SaveManager::instance.Get(), &save);
    EXPECT_EQ(save.saveData, SaveData{});
    // With nothing stored, the defaults are written first and only then reported as loaded.
    EXPECT_EQ(events, (std::vector<std::string>{"saved", "loaded"}));
    EXPECT_EQ(StoredOnDisk("SaveData"), kFreshRecord) << "flushed at once, in the compact form";
    EXPECT_EQ(logs.Count(LogLevel::Warning, "SaveManager Loaded"), 1);
    EXPECT_EQ(logs.CountLevel(LogLevel::Warning), 1);
    EXPECT_FALSE(Store().HasKey("SaveData.unreadable"));
}

TEST_F(SaveManagerTest, AStoredRecordIsLoadedWithoutSavingAndSurvivesSceneLoads) {
    Store().SetString("SaveData",
                      R"({"gamesPlayed":7,"lastUnlockedLevel":3,"musicOn":false,"soundOn":true})");
    Store().Flush();
    testing_support::TestWorld w;
    int saves = 0;
    SaveManager& save =
        AddSaveManager(w, "Save", [&](SaveManager& s) { s.onDataSaved.AddListener([&] { ++saves; }); });
    // A record that reads cleanly is not written back at start.
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(save.saveData, (SaveData{7, 3, false, true}));

    w.World().CreateObject("Scene Thing");
    w.World().UnloadScene();
    w.Step();
    EXPECT_EQ(SaveManager::instance.Get(), &save) << "kept across the scene change";
}

TEST_F(SaveManagerTest, ASecondSaveManagerLoadsIntoItsOwnRecordThenRemovesItsComponentOnly) {
    testing_support::TestWorld w;
    SaveManager& first = AddSaveManager(w, "First");
    // The unsaved 5 tells memory and store apart: the second manager reads 0 from the store, and
    // the first must still hold 5 afterwards.
    first.saveData.lastUnlockedLevel = 5;  // changed in memory, not saved
    bool secondLoaded = false;
    SaveManager& second = AddSaveManager(
        w, "Second", [&](SaveManager& s) { s.onDataLoaded.AddListener([&] { secondLoaded = true; }); });

    EXPECT_TRUE(secondLoaded);
    EXPECT_EQ(second.saveData.lastUnlockedLevel, 0) << "its own record, read from the store";
    EXPECT_EQ(SaveManager::instance.Get(), &first);
    EXPECT_EQ(first.saveData.lastUnlockedLevel, 5);
    // The surplus component is gone only after this step, so the reference "second" must not be
    // used past it.
    w.Step();
    SceneObject* secondObject = w.World().Find("Second");
    ASSERT_NE(secondObject, nullptr) << "the object stays";
    EXPECT_EQ(secondObject->GetComponent<SaveManager>(), nullptr);
    EXPECT_EQ(SaveManager::instance.Get(), &first);
}

TEST_F(SaveManagerTest, SaveWritesTheRecordFlushesAndRaisesSaved) {
    testing_support::TestWorld w;
    SaveManager& save = AddSaveManager(w);
    int saves = 0;
    // Attached after the start, so the save of the defaults is not counted and one call to Save
    // gives exactly 1.
    save.onDataSaved.AddListener([&] { ++saves; });
    Store().SetInt("AdsPlayed", 4);  // written without a flush, as the ad manager does
    save.saveData.lastUnlockedLevel = 2;
    save.Save();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(StoredOnDisk("SaveData"),
              R"({"gamesPlayed":0,"lastUnlockedLevel":2,"musicOn":true,"soundOn":true})");
    // Save flushes the whole store and not just its own key, so the pending integer reaches the
    // disk with it.
    EXPECT_EQ(StoredIntOnDisk("AdsPlayed"), 4);
}

struct StoredCase {
    const char* name;
    const char* stored;
    SaveData expected;
    bool unreadable;  // copied aside, warned about and saved mended
};

class StoredTextTest : public save_test::SaveTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredTextTest, KeepsWhatReadsAndNeverLosesTheText) {
    const StoredCase& c = GetParam();
    Store().SetString("SaveData", c.stored);
    Store().Flush();
    LogCapture logs;
    testing_support::TestWorld w;
    SaveManager& save = AddSaveManager(w);

    EXPECT_EQ(save.saveData, c.expected);
    EXPECT_EQ(logs.Count(LogLevel::Warning, "SaveManager Loaded"), 1);
    // Both the untouched original and the mended record must be on disk, so a repair never costs
    // the player the only copy.
    if (c.unreadable) {
        EXPECT_EQ(StoredOnDisk("SaveData.unreadable"), c.stored);
        EXPECT_EQ(StoredOnDisk("SaveData"), ToJson(c.expected)) << "the mended record is saved";
        // One is the usual "SaveManager Loaded", the other names the key the text was copied to.
        EXPECT_EQ(logs.CountLevel(LogLevel::Warning), 2) << "one warning says why";
        EXPECT_TRUE(logs.Contains("SaveData.unreadable"));
    } else {
        EXPECT_FALSE(Store().HasKey("SaveData.unreadable"));
        EXPECT_EQ(logs.CountLevel(LogLevel::Warning), 1);
    }
}

// A field of the wrong kind or range falls back to its default and marks the text unreadable:
// 99999999999 does not fit in 32 bits and becomes 0, and a musicOn of 1 is no boolean and becomes
// true. Absent and unknown members do not count as damage, nor does a level of -4, which is raised
// to 0. The names become part of the test names, so they may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Stored, StoredTextTest,
    ::testing::Values(
        StoredCase{"NotJson", "{gamesPlayed: 3", SaveData{}, true},
        StoredCase{"NotAnObject", "[1,2,3]", SaveData{}, true},
        StoredCase{"WrongKinds",
                   R"({"gamesPlayed":"many","lastUnlockedLevel":4,"musicOn":1,"soundOn":false})",
                   SaveData{0, 4, true, false}, true},
        StoredCase{"OutOfRange", R"({"gamesPlayed":1,"lastUnlockedLevel":99999999999,"musicOn":false})",
                   SaveData{1, 0, false, true}, true},
        StoredCase{"MissingMembers", R"({"lastUnlockedLevel":3})", SaveData{0, 3, true, true}, false},
        StoredCase{"UnknownMembers", R"({"lastUnlockedLevel":1,"coins":5})", SaveData{0, 1, true, true},
                   false},
        StoredCase{"NegativeLevel", R"({"lastUnlockedLevel":-4,"soundOn":false})",
                   SaveData{0, 0, true, false}, false}),
    [](const ::testing::TestParamInfo<StoredCase>& info) { return std::string(info.param.name); });

// There is one slot for unreadable text and the latest damage wins; copies do not pile up.
TEST_F(SaveManagerTest, ALaterUnreadableTextReplacesTheEarlierCopy) {
    Store().SetString("SaveData.unreadable", "old damage");
    Store().SetString("SaveData", "new damage");
    testing_support::TestWorld w;
    SaveManager& save = AddSaveManager(w);
    EXPECT_EQ(Store().GetString("SaveData.unreadable"), "new damage");
    EXPECT_EQ(save.saveData, SaveData{});
}

// A value of another type counts as no record at all, so the outcome equals a first start.
TEST_F(SaveManagerTest, AnIntegerUnderTheKeyIsReplacedByTheDefaults) {
    Store().SetInt("SaveData", 3);
    testing_support::TestWorld w;
    SaveManager& save = AddSaveManager(w);
    EXPECT_EQ(save.saveData, SaveData{});
    EXPECT_EQ(Store().GetString("SaveData"), kFreshRecord);
}

}  // namespace
