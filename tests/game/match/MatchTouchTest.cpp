// Every action of the match with fingers only, on a phone in both orientations: taps on the
// world (an empty slot, a built tower, the ground) and on the interface (the build panel, the
// options panel's upgrade and sell, the wave, time-forward, audio and pause buttons, and the
// result panel's next level), through the scripted input as a touch screen reports them.
#include <gtest/gtest.h>

#include <string>

#include "app/EngineSetup.h"
#include "game/frontend/LevelSelection.h"
#include "game/frontend/SaveManager.h"
#include "game/match/GameController.h"
#include "game/match/Level.h"
#include "game/match/MatchGUIController.h"
#include "game/match/ShopManager.h"
#include "game/match/SpawnManager.h"
#include "game/towers/SelectableTower.h"
#include "game/towers/TurretSelectionGUI.h"
#include "game/towers/TurretSlot.h"
#include "platform/assets/Assets.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/render/Render.h"
#include "platform/store/Store.h"
#include "platform/ui/Ui.h"
#include "support/ShippedAssets.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

// The test parameter, in pixels; every test below runs once for each value.
struct Screen {
    int width, height;
};

/// Level 1's match on a phone of the given screen, with a save manager as the start-up scene
/// leaves one; the mouse never moves.
class MatchByTouch : public ::testing::TestWithParam<Screen> {
protected:
    // The store, platform, tap hook, screen size and save manager are all set before the scene
    // loads, so its hooks already find them. A fatal failure here skips the test body, but
    // TearDown still runs.
    void SetUp() override {
        logs.SetEcho(false);
        Store::UseInMemoryDefault();  // a fresh record: both switches on
        OverridePlatform(PlatformKind::Android);
        app::WireTapHook(w.engine);
        const Screen s = GetParam();
        Camera::SetScreenSize({static_cast<float>(s.width), static_cast<float>(s.height)});
        script.SetScreenSize(s.width, s.height);
        SceneObject& saveObject = w.World().CreateObject("SaveManager");
        // Without this, loading the match scene would take the object away and leave `save` and
        // the static instance pointing at nothing.
        w.World().KeepAcrossLoads(saveObject);
        save = &saveObject.AddComponent<game::SaveManager>();
        game::SaveManager::instance = save;
        AssetStore& store = w.engine.Module<AssetStore>();
        store.SetRoot(testing_support::kShippedAssets);
        game::LevelSelection::loadedLevel =
            store.InstallScenes() ? store.Load<game::Level>("levels/level1.json") : nullptr;
        ASSERT_TRUE(game::LevelSelection::loadedLevel && w.engine.GetScenes().LoadNow("SampleScene"));
        // Start hooks run in the first frame after the load, so the HUD and the slot are looked up
        // after it.
        w.Step();
        hud = game::MatchGUIController::instance.Get();
        ASSERT_NE(hud, nullptr);
        slot = w.World().FindFirst<game::TurretSlot>();
        ASSERT_NE(slot, nullptr);
    }
    // These settings are static and would leak into later tests. The fixture's world still exists
    // at this point, as members are destroyed only afterwards.
    void TearDown() override {
        game::LevelSelection::loadedLevel = nullptr;
        game::SaveManager::instance = nullptr;
        Store::CloseDefault();
        ClearPlatformOverride();
        Camera::SetScreenSize(m_savedScreen);
    }

    /// A finger down in one frame and up in the next, where it went down.
    void Tap(Vec2 at) {
        // Each half of the touch gets its own frame, so the game sees the finger down before it
        // sees it lift. What a tap causes can be checked on return, unless the action itself waits
        // a further frame.
        script.BeginTouch(0, at);
        w.Step();
        script.EndTouch(0);
        w.Step();
    }
    // Projects the point with the main camera. A point behind the camera has no true screen
    // position, hence the depth check.
    void TapWorld(Vec3 point) {
        const Vec3 s = Camera::Main()->WorldToScreen(point);
        ASSERT_GT(s.z, 0);
        Tap({s.x, s.y});
    }
    /// Taps the middle of the interface element at `path` below the HUD's root.
    void TapHud(const std::string& path) {
        // The touch goes in as a screen position, not to the element directly, so the element must
        // be on show where it is tapped.
        SceneObject* element = Hud(path);
        ASSERT_NE(element, nullptr) << path;
        const std::optional<UiBox> box = UiSystem::Of(w.engine).ScreenRect(*element);
        ASSERT_TRUE(box) << path << " is not shown";
        Tap(box->Center());
    }
    SceneObject* Hud(const std::string& path) const {
        Transform* t = hud->GetTransform().Find(path);
        return t ? &t->Owner() : nullptr;
    }
    // A path that finds nothing also counts as not shown, so pair a negative check with a positive
    // one on the same path.
    bool Shown(const std::string& path) const {
        const SceneObject* o = Hud(path);
        return o && o->ActiveInHierarchy();
    }
    // Looked up anew on each call, because an upgrade puts a different object on the slot.
    game::SelectableTower* TowerOnSlot() const {
        SceneObject* tower = slot->slotTurret.Get();
        return tower ? tower->GetComponent<game::SelectableTower>() : nullptr;
    }
    /// Taps the tower on the slot once it can be selected.
    void TapTower() {
        game::SelectableTower* tower = TowerOnSlot();
        ASSERT_NE(tower, nullptr);
        // Waits at most 600 frames, ten seconds at 60 a second. If the tower is still inactive the
        // tap goes ahead, and the caller's check on the options panel reports it.
        for (int i = 0; i < 600 && tower->IsInactive(); ++i) w.Step();
        TapWorld(tower->GetTransform().Position() + Vec3{0, 0.6f, 0});
    }
    std::int32_t Coins() const { return game::ShopManager::instance->currentCoins; }

    LogCapture logs;
    testing_support::TestWorld w{1.0f / 60.0f, 5};
    // Bound to the input of w's engine, so w must stay declared above it.
    ScriptedInput& script = Input::Of(w.engine).Scripted();
    game::SaveManager* save = nullptr;
    game::MatchGUIController* hud = nullptr;
    game::TurretSlot* slot = nullptr;

private:
    Vec2 m_savedScreen = Camera::ScreenSize();
};

}  // namespace

TEST_P(MatchByTouch, TowersAreBuiltUpgradedAndSoldWithTaps) {
    TapWorld(slot->GetTransform().Position() + Vec3{0, 0.3f, 0});
    ASSERT_TRUE(Shown("Build Panel")) << "a tap on an empty slot opens the build panel";
    EXPECT_EQ(hud->turretSelectionPanel->turretSlot.Get(), slot);
    // Coins are only compared as less or more, so changing prices does not break the test.
    const std::int32_t before = Coins();
    TapHud("Build Panel/Entry 1");
    ASSERT_FALSE(slot->isEmpty) << "the panel's first entry builds on the slot";
    EXPECT_LT(Coins(), before);
    EXPECT_FALSE(Shown("Build Panel"));

    TapTower();
    ASSERT_TRUE(Shown("Tower Options")) << "a tap on the tower selects it";
    // Kept only to compare addresses; do not dereference it after the upgrade.
    const SceneObject* first = slot->slotTurret.Get();
    const std::int32_t beforeUpgrade = Coins();
    TapHud("Tower Options/Upgrade Button");
    EXPECT_NE(slot->slotTurret.Get(), first) << "the upgrade replaces the tower";
    EXPECT_LT(Coins(), beforeUpgrade);

    // The upgraded tower is a new object, so it has to be found and waited for again.
    TapTower();
    ASSERT_TRUE(Shown("Tower Options"));
    const std::int32_t beforeSale = Coins();
    TapHud("Tower Options/Sell Button");
    EXPECT_TRUE(slot->isEmpty) << "the sale empties the slot";
    EXPECT_GT(Coins(), beforeSale);
    EXPECT_FALSE(Shown("Tower Options"));
}

TEST_P(MatchByTouch, ATapOnTheGroundClosesTheBuildPanelAndATapOnTheInterfaceDoesNot) {
    TapWorld(slot->GetTransform().Position() + Vec3{0, 0.3f, 0});
    ASSERT_TRUE(Shown("Build Panel"));
    TapHud("Build Panel/Title");
    EXPECT_TRUE(Shown("Build Panel")) << "the panel's own title is interface";
    // The screen's bottom-left corner: ground, clear of every button.
    Tap({4, 4});
    EXPECT_FALSE(Shown("Build Panel"));
    // Closing must also forget the slot, not just hide the panel.
    EXPECT_EQ(hud->turretSelectionPanel->turretSlot.Get(), nullptr);
}

TEST_P(MatchByTouch, TheWaveTimeForwardAudioAndPauseButtonsAnswerTaps) {
    game::SpawnManager* spawner = game::SpawnManager::instance.Get();
    ASSERT_NE(spawner, nullptr);
    int started = 0;
    // The listener refers to a local counter, so no frame that could start a wave may run after
    // this body returns.
    spawner->onWaveStarted.AddListener([&] { ++started; });
    TapHud("Wave Start Button");
    w.Step();  // the call waits for the next frame
    EXPECT_EQ(started, 1) << "the start button calls the first wave";

    TapHud("Time Forward Button");
    EXPECT_TRUE(game::GameController::instance->isTimeForwarded);
    // The second tap switches time-forward off again before the pause steps, which end by
    // expecting a time scale of 1.
    TapHud("Time Forward Button");
    EXPECT_FALSE(game::GameController::instance->isTimeForwarded);

    TapHud("Top Bar/Status/Options Button");
    ASSERT_TRUE(Shown("Options"));
    TapHud("Options/Music Button");
    // The fresh record starts with both switches on, so false can only come from the tap.
    EXPECT_FALSE(save->saveData.musicOn);
    TapHud("Options/Sound Button");
    EXPECT_FALSE(save->saveData.soundOn);
    TapHud("Top Bar/Status/Options Button");
    EXPECT_FALSE(Shown("Options"));

    TapHud("Top Bar/Status/Pause Button");
    ASSERT_TRUE(Shown("Pause Screen"));
    EXPECT_EQ(w.engine.GetTime().TimeScale(), 0);
    // Frames still step while the time scale is 0, so this tap also shows that the interface
    // answers during a pause.
    TapHud("Pause Screen/Panel/Resume");
    EXPECT_FALSE(Shown("Pause Screen"));
    EXPECT_EQ(w.engine.GetTime().TimeScale(), 1);
}

TEST_P(MatchByTouch, TheVictoryPanelsNextLevelAnswersATap) {
    SceneObject* gameOver = Hud("Game Over");
    ASSERT_NE(gameOver, nullptr);
    // Opens the result screen directly instead of playing to a win. The parent is activated first,
    // since the victory panel inside it cannot show otherwise.
    gameOver->SetActive(true);
    hud->ToggleVictoryPanel(true);
    hud->ToggleGameOverButtons(true);
    TapHud("Game Over/Victory Panel/Next Level");
    EXPECT_TRUE(hud->IsLoading());
    ASSERT_NE(game::LevelSelection::loadedLevel, nullptr);
    // The match is on level 1, so the next is 2. The new level is already chosen while the loading
    // screen is up.
    EXPECT_EQ(game::LevelSelection::loadedLevel->level, 2);
}

INSTANTIATE_TEST_SUITE_P(Phones, MatchByTouch, ::testing::Values(Screen{720, 1280}, Screen{2340, 1080}),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             // Gives names such as "720x1280", using only characters gtest allows.
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });
