// The shipped menu plays its own track through its settings manager, applies the saved music
// switch on every visit and offers the switch on its music button; the menu's canvas keeps its
// reference layout whole on every screen shape.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SaveWorld.h"
#include "game/ads/AdsManager.h"
#include "game/frontend/CanvasFitInside.h"
#include "game/frontend/MainMenu.h"
#include "game/frontend/SettingsManager.h"
#include "platform/assets/Assets.h"
#include "platform/audio/Audio.h"
#include "platform/sdk/Sdk.h"
#include "platform/ui/Ui.h"
#include "support/ShippedAssets.h"

using namespace engine;

namespace {

// Runs the shipped scenes from start-up to the menu and checks the music source, the music button
// and the saved switch against each other, then checks the canvas scaling rule on its own. The
// fixture replaces ads and analytics with recorders before the world is made and installs the
// scenes from the shipped assets. ToMenu must run first in each MenuMusic test, since it fills the
// menu and source pointers that the checks use. Those pointers belong to the loaded scene and have
// to be fetched again after another load.
class MenuMusic : public save_test::SaveTest {
protected:
    MenuMusic() {
        game::AdsManager::ResetState();
        log.SetEcho(false);
        AssetStore& store = w.engine.Module<AssetStore>();
        // InstallScenes reads from this root, so the root comes first; ToMenu can load "Startup"
        // only once the scenes are installed.
        store.SetRoot(testing_support::kShippedAssets);
        EXPECT_TRUE(store.InstallScenes());
    }
    ~MenuMusic() override { game::AdsManager::ResetState(); }

    /// From the start-up scene to the menu, with its start hooks run.
    void ToMenu() {
        // The ASSERT macros need a function returning void, so the results are handed over through
        // members.
        ASSERT_TRUE(w.engine.GetScenes().LoadNow("Startup"));
        w.Step(3);
        ASSERT_EQ(w.engine.GetScenes().ActiveName(), "MainMenu");
        menu = w.World().FindAll<game::MainMenu>().front();
        source = w.World().Find("Music")->GetComponent<AudioSource>();
    }
    const Sprite* Button() const { return menu->musicButton->sprite.Get(); }

    sdk::ScopedAds scopedAds{std::make_shared<RecordingAdMediation>()};
    sdk::ScopedAnalytics scopedAnalytics{std::make_shared<RecordingAnalytics>()};
    testing_support::TestWorld w;
    LogCapture log;
    game::MainMenu* menu = nullptr;
    AudioSource* source = nullptr;
};

}  // namespace

TEST_F(MenuMusic, TheMenuPlaysItsOwnTrackWhenTheSwitchIsOn) {
    ToMenu();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->clip->GetName(), "music_menu");
    EXPECT_TRUE(source->IsEnabled());
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_TRUE(source->loop);
    // The settings manager must hold this very source, or the switch would act on something other
    // than what is heard.
    EXPECT_EQ(game::SettingsManager::instance.Get()->music.Get(), source);
    EXPECT_EQ(Button(), menu->musicOn.Get());
}

TEST_F(MenuMusic, TheButtonSwitchesTheMusicSavesAtOnceAndTheNextVisitKeepsIt) {
    ToMenu();
    menu->GUI_ToggleMusic();
    w.Step();
    EXPECT_FALSE(source->IsEnabled());
    EXPECT_EQ(Button(), menu->musicOff.Get());
    // Read from disk with no flush by the test, so the toggle itself must have written it. Only
    // musicOn differs from the defaults.
    EXPECT_EQ(StoredOnDisk("SaveData"),
              R"({"gamesPlayed":0,"lastUnlockedLevel":0,"musicOn":false,"soundOn":true})");

    // Back in the menu (from a match, say): the saved switch is applied at its start.
    ASSERT_TRUE(w.engine.GetScenes().LoadNow("MainMenu"));
    w.Step(2);
    // The load built a new menu and a new music object, so both pointers are taken afresh.
    menu = w.World().FindAll<game::MainMenu>().front();
    source = w.World().Find("Music")->GetComponent<AudioSource>();
    EXPECT_FALSE(source->IsEnabled());
    EXPECT_EQ(Button(), menu->musicOff.Get());

    menu->GUI_ToggleMusic();
    w.Step();
    EXPECT_TRUE(source->IsEnabled());
    EXPECT_TRUE(source->IsPlaying()) << "plays again from the start when switched on";
    EXPECT_EQ(Button(), menu->musicOn.Get());
}

TEST(CanvasFitInside, TheReferenceLayoutFitsInsideEveryScreenShape) {
    const Vec2 reference{760, 720};
    struct Case {
        Vec2 screen;
        float match;
    };
    // Match 1 scales by height and 0 by width. At 800x600 the height gives 600/720 = 0.83 and a
    // layout 633 wide, which fits; at 600x800 the width gives 600/760 = 0.79 and a height of 568.
    // The reference shape itself fits either way and yields 1.
    const Case cases[] = {
        {{1280, 720}, 1}, {{1920, 1080}, 1}, {{2340, 1080}, 1}, {{800, 600}, 1},
        {{720, 1280}, 0}, {{600, 800}, 0},   {{760, 720}, 1},   {{0, 720}, 0},
    };
    testing_support::TestWorld w;
    auto& canvas = w.World().CreateObject("Canvas").AddComponent<UiCanvas>();
    canvas.referenceResolution = reference;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen.x) + "x" + std::to_string(c.screen.y));
        EXPECT_EQ(game::CanvasFitInside::MatchFor(c.screen, reference), c.match);
        // Without any width there is nothing for the layout to fit into, so only the chosen match
        // is checked.
        if (c.screen.x <= 0) continue;
        canvas.matchWidthOrHeight = c.match;
        const float scale = canvas.ScaleFor(c.screen);
        // Half a pixel of slack absorbs float rounding.
        EXPECT_LE(reference.x * scale, c.screen.x + 0.5f);
        EXPECT_LE(reference.y * scale, c.screen.y + 0.5f);
    }
}
