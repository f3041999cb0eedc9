// The stand-in ad's screen in the shipped start-up scene: hidden until a house ad is shown,
// then over every scene with its countdown, then a close button that ends the ad; kept across
// scene loads.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SaveWorld.h"
#include "game/ads/AdsManager.h"
#include "game/frontend/AdScreen.h"
#include "platform/assets/Assets.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/sdk/Sdk.h"
#include "platform/ui/Ui.h"
#include "support/ShippedAssets.h"

using namespace engine;

namespace {

const std::string kUnit = "inter-1";

class AdScreenTest : public save_test::SaveTest {
protected:
    AdScreenTest() {
        game::AdsManager::ResetState();
        SdkDispatcher::Instance().Clear();
        log.SetEcho(false);
        house->SetSettings(&settings);
        settings.autoCloseWhenHeadless = false;  // a person closes it, as in a window
        AssetStore& store = w.engine.Module<AssetStore>();
        store.SetRoot(testing_support::kShippedAssets);
        EXPECT_TRUE(store.InstallScenes());
        EXPECT_TRUE(w.engine.GetScenes().LoadNow("Startup"));
        w.Step(3);  // on to the menu
        screen = w.World().FindAll<game::AdScreen>(true).front();
    }
    ~AdScreenTest() override {
        SdkDispatcher::Instance().Clear();
        game::AdsManager::ResetState();
    }
    /// Shows a loaded house interstitial; `closed` is set when it ends.
    void ShowAd() {
        house->Initialize();
        w.Step(40);
        house->LoadInterstitial(kUnit);
        w.Step(70);
        ASSERT_TRUE(house->IsInterstitialReady(kUnit));
        house->interstitialEvents.hidden.Add([this](const AdInfo&) { closed = true; });
        house->ShowInterstitial(kUnit);
        w.Step();
    }
    bool Shown() const { return screen->screen->ActiveInHierarchy(); }
    bool CloseOffered() const { return screen->closeButton->Owner().ActiveInHierarchy(); }

    LogCapture log;
    HouseAdSettings settings;
    std::shared_ptr<HouseAdMediation> house = std::make_shared<HouseAdMediation>();
    sdk::ScopedAds scopedAds{house};
    sdk::ScopedAnalytics scopedAnalytics{std::make_shared<RecordingAnalytics>()};
    testing_support::TestWorld w;
    game::AdScreen* screen = nullptr;
    bool closed = false;
};

}  // namespace

TEST_F(AdScreenTest, CoversTheGameWhileAnAdIsShownCountsDownThenClosesIt) {
    ASSERT_NE(screen, nullptr) << "kept from the start-up scene";
    EXPECT_EQ(w.engine.GetScenes().ActiveName(), "MainMenu");
    EXPECT_FALSE(Shown());
    ShowAd();
    EXPECT_TRUE(Shown());
    EXPECT_FALSE(CloseOffered());
    EXPECT_EQ(screen->countdown->text, "Close in 5");
    screen->GUI_Close();
    w.Step();
    EXPECT_FALSE(closed) << "not before the countdown is over";

    // The ad outlives a scene load, and so does its screen.
    ASSERT_TRUE(w.engine.GetScenes().LoadNow("MainMenu"));
    w.Step(60 * 5);
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(CloseOffered());
    EXPECT_EQ(screen->countdown->text, "");

    // The close button, pressed as a finger would.
    const auto box = UiSystem::Of(w.engine).ScreenRect(screen->closeButton->Owner());
    ASSERT_TRUE(box);
    Input::Of(w.engine).Scripted().SetMousePosition(box->Center()).ClickMouse();
    w.Step(3);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(Shown());
}
