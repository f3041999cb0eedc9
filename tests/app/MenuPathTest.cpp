// Runs reach their level the way a player does: the start-up scene, the menu, a press on the
// play button and one on the level's entry. Locked levels are refused unless --unlock-all.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/ExitCodes.h"
#include "app/HeadlessRunner.h"
#include "app/MenuPilot.h"
#include "game/frontend/LevelSelection.h"
#include "game/frontend/SaveManager.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/sdk/Sdk.h"
#include "platform/store/Store.h"
#include "support/FiveLevelAssets.h"
#include "support/TestWorld.h"

namespace {

/// A save record of the test's own, in memory: what the menu opens depends on the stored
/// progress, and the test run's shared data folder holds whatever other runs saved.
struct FreshStore {
    // Replaces the default store, so it has to be built before the code under test first reads its
    // progress.
    FreshStore() { engine::Store::UseInMemoryDefault(); }
    ~FreshStore() { engine::Store::CloseDefault(); }
    FreshStore(const FreshStore&) = delete;
    FreshStore& operator=(const FreshStore&) = delete;
};

// `code` starts at -1, so a result that no run has filled in is not mistaken for one that has.
struct RunResult {
    int code = -1;
    std::string out, err;
};

// Runs the headless game on a store of its own. `store` is declared first, so it is destroyed last
// and stays open for the whole run; the two streams are copied into the result before it closes.
RunResult Headless(app::HeadlessOptions options) {
    FreshStore store;
    RunResult r;
    std::ostringstream out, err;
    r.code = app::RunHeadless(options, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// A `frames` of -1 sets no length: the run then lasts until the match ends or `frameCap` is
// reached, as the RunEnd tests show.
app::HeadlessOptions Level(int level, int frames) {
    app::HeadlessOptions o;
    o.path.level = level;
    o.frames = frames;
    return o;
}

/// A pilot on an engine of its own over the five-level assets, stepped until it stops going.
class Piloted {
public:
    // Drives the menu to the end inside the constructor, so a test body begins with the outcome
    // already decided. The loop also ends after 2000 frames, which leaves the state at Going;
    // tests therefore check for Arrived before they look at the scene. If Start fails, no frame is
    // stepped.
    explicit Piloted(app::MenuPath path)
        : pilot(w.engine, path, [this](engine::Vec2 at) {
              // The pilot only chooses where to press. The press itself goes through the scripted
              // mouse, so it takes the same route through the input module as a player's click.
              engine::Input::Of(w.engine).Scripted().SetMousePosition(at).ClickMouse();
          }) {
        log.SetEcho(false);
        std::string error;
        started = pilot.Start(error);
        for (int frame = 0; started && frame < 2000 && pilot.GetState() == app::MenuPilot::State::Going;
             ++frame) {
            w.Step();
            pilot.AfterFrame();
        }
    }
    // `loadedLevel` is static and outlives this world; left set, it would carry the chosen level
    // into the next test.
    ~Piloted() { game::LevelSelection::loadedLevel = nullptr; }

    // The order of the members matters: asset root, analytics and store are in place before the
    // world is built, and `pilot` comes after `w` because it is constructed from its engine.
    // Destruction runs the other way, so the world goes before the things it uses.
    testing_support::ScopedAssetRoot root{testing_support::FiveLevelAssets()};
    engine::sdk::ScopedAnalytics analytics{std::make_shared<engine::RecordingAnalytics>()};
    FreshStore store;
    testing_support::TestWorld w;
    engine::LogCapture log;
    app::MenuPilot pilot;
    bool started = false;
};

}  // namespace

TEST(MenuPath, AHeadlessRunGoesFromTheStartUpSceneThroughTheMenuToTheMatch) {
    const RunResult r = Headless(Level(1, 240));
    EXPECT_EQ(r.code, app::kExitOk) << r.err;
    EXPECT_NE(r.out.find("scene loaded: SampleScene, level 1"), std::string::npos) << r.out;
    // Start-up scene, menu, match: three loads, and no code set the level behind the menu.
    EXPECT_NE(r.out.find("scene loads: 3, active scene: SampleScene"), std::string::npos) << r.out;
}

TEST(MenuPath, TheEntryPressedIsTheLevelPlayed) {
    Piloted p({.level = 1});
    ASSERT_TRUE(p.started);
    ASSERT_EQ(p.pilot.GetState(), app::MenuPilot::State::Arrived) << p.pilot.Message();
    EXPECT_EQ(p.w.engine.GetScenes().ActiveName(), game::LevelSelection::kMatchScene);
    ASSERT_NE(game::LevelSelection::loadedLevel.Get(), nullptr);
    EXPECT_EQ(game::LevelSelection::loadedLevel->level, 1);
}

TEST(MenuPath, ALockedLevelIsRefusedWithItsReason) {
    testing_support::ScopedAssetRoot root{testing_support::FiveLevelAssets()};
    const RunResult r = Headless(Level(3, -1));
    EXPECT_EQ(r.code, app::kExitLevelLocked);
    // On a fresh save the open range is 1 to 1, so level 3 is offered by the menu but locked,
    // which gives a different exit code from a level that does not exist.
    EXPECT_NE(r.err.find("level 3 is locked (levels 1 to 1 are open); --unlock-all opens every level"),
              std::string::npos)
        << r.err;
}

TEST(MenuPath, UnlockAllOpensALockedLevelForThisRunWithoutChangingTheSave) {
    Piloted p({.level = 4, .unlockAll = true});
    ASSERT_EQ(p.pilot.GetState(), app::MenuPilot::State::Arrived) << p.pilot.Message();
    ASSERT_NE(game::LevelSelection::loadedLevel.Get(), nullptr);
    EXPECT_EQ(game::LevelSelection::loadedLevel->level, 4);
    const game::SaveManager* save = game::SaveManager::instance.Get();
    ASSERT_NE(save, nullptr) << "the start-up scene's save manager survives the loads";
    // The stored value is one less than the highest open level: 0 means only level 1 is open.
    // Playing level 4 with `unlockAll` must leave it at 0.
    EXPECT_EQ(save->saveData.lastUnlockedLevel, 0);
}

TEST(MenuPath, ALevelTheMenuDoesNotOfferIsABadCommandLine) {
    const RunResult r = Headless(Level(6, -1));
    EXPECT_EQ(r.code, app::kExitBadCommandLine);
    EXPECT_NE(r.err.find("there is no level 6 (the menu offers levels 1 to 5)"), std::string::npos) << r.err;
}

// Level 0 names no entry, so the pilot has arrived once the selection is open.
TEST(MenuPath, StayingInTheMenuWithTheSelectionOpenPressesNoEntry) {
    Piloted p({.level = 0, .openSelection = true});
    ASSERT_EQ(p.pilot.GetState(), app::MenuPilot::State::Arrived) << p.pilot.Message();
    // A stray press on an entry would load the match scene; 120 further frames give it time to
    // show.
    p.w.Step(120);
    EXPECT_EQ(p.w.engine.GetScenes().ActiveName(), app::kMenuScene);
}

// With `frames` at -1 the cap of 300 is what stops the run, and an unfinished match then counts as
// a failure.
TEST(RunEnd, AMatchThatDoesNotEndWithinTheCapExitsFourAndSaysSo) {
    app::HeadlessOptions o = Level(1, -1);
    o.frameCap = 300;
    const RunResult r = Headless(o);
    EXPECT_EQ(r.code, app::kExitNoResult);
    EXPECT_NE(r.out.find("result: none yet"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("the match did not end within 300 frames"), std::string::npos) << r.err;
}

// The same 300 frames, but requested as the length of the run, so a match without a result is
// still a successful exit.
TEST(RunEnd, FramesThatRunOutEndTheRunAsAsked) {
    const RunResult r = Headless(Level(1, 300));
    EXPECT_EQ(r.code, app::kExitOk) << r.err;
    EXPECT_NE(r.out.find("result: none yet"), std::string::npos) << r.out;
}
