// The level entries shown from the save, the loading routine and NextLevelExists.
#include <gtest/gtest.h>

#include "game/frontend/LevelSelection.h"
#include "tests/game/frontend/MenuWorld.h"

using menu_test::MenuWorld;

namespace {

// Also the expected number of "Last unlocked level" lines, as each entry logs one.
constexpr int kEntries = 5;

}  // namespace

// The save is written before the menu is built, and the entries take their look in the first
// frame. Entry i is open when i is not above the saved number, so 0 opens entry 0 alone.
TEST(LevelEntries, AFreshSaveOpensOnlyTheFirstOfFiveEntries) {
    MenuWorld m;
    m.Save(0);
    m.Build(kEntries);
    m.w.Step();
    EXPECT_EQ(m.log.Count(engine::LogLevel::Info, "Last unlocked level: 0"), kEntries);
    EXPECT_EQ(MenuWorld::Image(m.entries[0])->sprite.Get(), m.unlocked);
    EXPECT_TRUE(MenuWorld::FirstChild(m.entries[0]).ActiveSelf());
    EXPECT_TRUE(MenuWorld::Button(m.entries[0])->IsUsable());
    for (int i = 1; i < kEntries; ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        engine::SceneObject* e = m.entries[static_cast<std::size_t>(i)];
        EXPECT_EQ(MenuWorld::Image(e)->sprite.Get(), m.locked);
        EXPECT_FALSE(MenuWorld::FirstChild(e).ActiveSelf());
        EXPECT_FALSE(MenuWorld::Button(e)->IsEnabled());
        EXPECT_FALSE(MenuWorld::Button(e)->Click()) << "a locked entry cannot be pressed";
    }
    EXPECT_FALSE(m.selection->IsLoading());
}

TEST(LevelEntries, TheSavedLevelOpensTheEntriesUpToTheOneAfterIt) {
    struct Case {
        std::int32_t lastUnlocked;
        int open;
    };
    // The open count is the saved number plus one, capped at the five entries: 3 opens four, while
    // 5 and 40 open all five without going past the end.
    for (const Case c : {Case{1, 2}, Case{3, 4}, Case{4, 5}, Case{5, 5}, Case{40, 5}}) {
        SCOPED_TRACE("lastUnlockedLevel " + std::to_string(c.lastUnlocked));
        // A new world for each case keeps the log count from including lines of the case before.
        MenuWorld m;
        m.Save(c.lastUnlocked);
        m.Build(kEntries);
        m.w.Step();
        for (int i = 0; i < kEntries; ++i) {
            engine::SceneObject* e = m.entries[static_cast<std::size_t>(i)];
            const bool open = i < c.open;
            EXPECT_EQ(MenuWorld::Image(e)->sprite.Get(), open ? m.unlocked : m.locked) << "entry " << i;
            EXPECT_EQ(MenuWorld::FirstChild(e).ActiveSelf(), open) << "entry " << i;
            EXPECT_EQ(MenuWorld::Button(e)->IsEnabled(), open) << "entry " << i;
        }
        EXPECT_EQ(
            m.log.Count(engine::LogLevel::Info, "Last unlocked level: " + std::to_string(c.lastUnlocked)),
            kEntries);
    }
}

// Opening shows the child but leaves the button's enabled flag alone, whereas locking switches the
// button off. An open entry whose button was authored disabled therefore stays unusable.
TEST(LevelEntries, AnOpenEntryKeepsItsButtonAsAuthoredAndShowsItsHiddenChild) {
    MenuWorld m;
    m.Save(0);
    m.Build(2);
    MenuWorld::Button(m.entries[0])->SetEnabled(false);
    MenuWorld::FirstChild(m.entries[0]).SetActive(false);
    m.w.Step();
    EXPECT_FALSE(MenuWorld::Button(m.entries[0])->IsEnabled());
    EXPECT_TRUE(MenuWorld::FirstChild(m.entries[0]).ActiveSelf());
}

// Save is not called, so there is no saved level to read, and the result is the same as for a
// saved 0.
TEST(LevelEntries, WithNoSaveManagerEveryEntryButTheFirstIsLocked) {
    MenuWorld m;
    m.Build(3);
    m.w.Step();
    EXPECT_TRUE(MenuWorld::Button(m.entries[0])->IsEnabled());
    EXPECT_FALSE(MenuWorld::Button(m.entries[1])->IsEnabled());
    EXPECT_FALSE(MenuWorld::Button(m.entries[2])->IsEnabled());
}

TEST(LevelEntries, AnEntryMissingAPartIsSkippedWithOneWarningAndTheRestAreShown) {
    MenuWorld m;
    m.Save(0);
    // Starts with no entries, so the four added below have the indices 0 to 3.
    m.Build(0);
    auto* level = m.AddAsset<game::Level>("levels/x.json");
    m.AddEntry(level, /*image=*/false);
    m.AddEntry(level, true, /*button=*/false);
    m.AddEntry(level, true, true, /*child=*/false);
    m.AddEntry(level);
    m.w.Step();
    EXPECT_EQ(m.EntryWarnings(), 3) << m.WarningLines();  // one for each broken entry
    EXPECT_TRUE(m.log.Contains("has no UiImage"));
    EXPECT_TRUE(m.log.Contains("has no UiButton"));
    EXPECT_TRUE(m.log.Contains("has no child"));
    // The whole entry stands at index 3 and is locked. The skipped ones still count towards the
    // position, otherwise it would be first and open.
    EXPECT_EQ(MenuWorld::Image(m.entries[3])->sprite.Get(), m.locked);
    EXPECT_FALSE(MenuWorld::Button(m.entries[3])->IsEnabled());
    EXPECT_EQ(m.log.CountLevel(engine::LogLevel::Error), 0);
}

TEST(LevelLoading, APickShowsTheLoadingScreenFillsTheBarAndSwitchesAfterTheDelay) {
    MenuWorld m;
    m.Save(0);
    m.Build(2);
    m.w.Step();
    // The click starts the load at once: the level, the loading screen and the loading flag are
    // all checked before another frame runs.
    ASSERT_TRUE(MenuWorld::Button(m.entries[0])->Click());
    EXPECT_EQ(game::LevelSelection::loadedLevel.Get(), m.levels[0]);
    EXPECT_TRUE(m.loading->ActiveSelf());
    EXPECT_TRUE(m.selection->IsLoading());
    EXPECT_FLOAT_EQ(m.selection->progressBar->FillAmount(), 0.0f);
    m.w.Step();  // the platform reports 0.9 (ready) at the end of this frame
    EXPECT_FLOAT_EQ(m.selection->progressBar->FillAmount(), 0.0f);

    // Exactly 0.9 counts as ready: the bar is full and the delay runs.
    m.w.Step();
    // An exact comparison on purpose: progress of 0.9 must fill the bar completely, not to nine
    // tenths.
    EXPECT_EQ(m.selection->progressBar->FillAmount(), 1.0f);
    EXPECT_FALSE(m.Arrived());
    m.w.Step(28);  // 0.5 s is 30 frames at 60 frames a second
    EXPECT_FALSE(m.Arrived()) << "the switch waits delayAfterLoading seconds";
    EXPECT_EQ(m.w.engine.GetScenes().ActiveName(), "");
    // Together with the 28 frames above this makes 32, just past the 30 of the delay, so the
    // switch is caught between the two checks.
    m.w.Step(4);
    EXPECT_TRUE(m.Arrived());
    EXPECT_EQ(m.w.engine.GetScenes().ActiveName(), game::LevelSelection::kMatchScene);
    EXPECT_EQ(m.w.World().Find("Menu"), nullptr) << "the menu went with the switch";
    EXPECT_EQ(game::LevelSelection::loadedLevel.Get(), m.levels[0]) << "the level outlives the menu";
    EXPECT_EQ(m.log.CountLevel(engine::LogLevel::Error), 0);
}

TEST(LevelLoading, DelayAfterLoadingIsScaledTime) {
    MenuWorld m;
    m.Build(1);
    m.w.Step();
    m.w.Time().SetTimeScale(0.5f);
    ASSERT_TRUE(MenuWorld::Button(m.entries[0])->Click());
    m.w.Step(2 + 50);  // ready, then 0.42 s of scaled time: 0.5 s takes 60 frames at half speed
    EXPECT_FALSE(m.Arrived());
    // That makes 65 frames after ready, past the 60 needed at half speed. A delay in real time
    // would have ended after 30 and failed the check above.
    m.w.Step(15);
    EXPECT_TRUE(m.Arrived());
}

TEST(LevelLoading, AnEmptyLevelWarnsAndLoadsNothing) {
    MenuWorld m;
    m.Build(1);
    m.w.Step();
    // Called directly, as no button in this menu carries an empty level. The call must stop before
    // it shows the loading screen, or nothing would take that screen away again.
    m.selection->LoadLevel(nullptr);
    EXPECT_EQ(m.Warnings(), 1);
    EXPECT_EQ(game::LevelSelection::loadedLevel.Get(), nullptr);
    EXPECT_FALSE(m.loading->ActiveSelf());
    m.w.Step(120);
    EXPECT_FALSE(m.Arrived());
}

TEST(LevelLoading, ASecondPickWhileLoadingIsIgnored) {
    MenuWorld m;
    // Opens the second entry too. Were it locked, its click would be refused by the button and the
    // loading routine would never see a second pick.
    m.Save(4);
    m.Build(2);
    m.w.Step();
    ASSERT_TRUE(MenuWorld::Button(m.entries[0])->Click());
    m.w.Step(3);
    // The click itself succeeds, since the buttons stay usable during a load. It is the selection
    // that turns the pick down, with a warning and without replacing the level already chosen.
    ASSERT_TRUE(MenuWorld::Button(m.entries[1])->Click());
    EXPECT_EQ(game::LevelSelection::loadedLevel.Get(), m.levels[0]);
    EXPECT_EQ(m.Warnings(), 1);
    m.w.Step(60);
    EXPECT_TRUE(m.Arrived());
    EXPECT_EQ(game::LevelSelection::loadedLevel.Get(), m.levels[0]);
}

TEST(LevelLoading, AMatchSceneMissingFromTheBuildListLogsAnErrorAndHidesTheLoadingScreen) {
    MenuWorld m;
    m.w.engine.GetScenes().SetBuildList({"Startup", "MainMenu"});
    m.Build(1);
    m.w.Step();
    ASSERT_TRUE(MenuWorld::Button(m.entries[0])->Click());
    // The error comes within the click, before any frame runs. The loading screen and the flag
    // must be reset by then, so that the menu is left usable.
    EXPECT_EQ(m.log.CountLevel(engine::LogLevel::Error), 1);
    EXPECT_TRUE(m.log.Contains("not in the build list"));
    EXPECT_FALSE(m.loading->ActiveSelf());
    EXPECT_FALSE(m.selection->IsLoading());
    m.w.Step(120);
    EXPECT_FALSE(m.Arrived());
}

TEST(NextLevel, ExistsOnlyWhenTheLoadedLevelNamesALiveNextLevel) {
    MenuWorld m;
    m.Build(2);
    // The loaded level is static and shared by all menus, so the test sets each value itself and
    // does not rely on what was there. Of the two levels built, the first names the second as next
    // and the second names none.
    game::LevelSelection::loadedLevel = nullptr;
    EXPECT_FALSE(game::LevelSelection::NextLevelExists()) << "before any level was loaded";
    game::LevelSelection::loadedLevel = m.levels[1];
    EXPECT_FALSE(game::LevelSelection::NextLevelExists()) << "the last level has no next level";
    game::LevelSelection::loadedLevel = m.levels[0];
    EXPECT_TRUE(game::LevelSelection::NextLevelExists());
}
