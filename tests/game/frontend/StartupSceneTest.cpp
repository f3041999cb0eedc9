// The shipped start-up scene: first in the build list, it keeps the save manager, starts the ad
// manager and goes on to the menu at build index 1; the match scene's settings manager then
// finds the save.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SaveWorld.h"
#include "game/ads/AdUnitsHolder.h"
#include "game/ads/AdsManager.h"
#include "game/frontend/LevelSelection.h"
#include "game/frontend/SettingsManager.h"
#include "game/match/Level.h"
#include "platform/assets/Assets.h"
#include "platform/sdk/Sdk.h"
#include "support/ShippedAssets.h"

using namespace engine;

namespace {

// The ad manager's state and the chosen level are static and outlive a test's world, so the
// fixture resets the ads on both sides of a test and drops the level afterwards.
class StartupSceneTest : public save_test::SaveTest {
protected:
    StartupSceneTest() { game::AdsManager::ResetState(); }
    ~StartupSceneTest() override {
        game::AdsManager::ResetState();
        game::LevelSelection::loadedLevel = nullptr;
    }

    // Declared before scopedAds, whose initializer takes it; members are built in the order they
    // are declared. The tests count the ad calls on this object.
    std::shared_ptr<RecordingAdMediation> ads = std::make_shared<RecordingAdMediation>();
    sdk::ScopedAds scopedAds{ads};
    sdk::ScopedAnalytics scopedAnalytics{std::make_shared<RecordingAnalytics>()};
};

TEST_F(StartupSceneTest, GoesOnToTheMenuWithTheSaveManagerKeptAndTheAdsStarted) {
    testing_support::TestWorld w;
    AssetStore& store = w.engine.Module<AssetStore>();
    store.SetRoot(testing_support::kShippedAssets);
    ASSERT_TRUE(store.InstallScenes());
    Scenes& scenes = w.engine.GetScenes();
    // An assertion that stops the test, because index 1 is read further down.
    ASSERT_GE(scenes.BuildList().size(), 2u);
    EXPECT_EQ(scenes.BuildList()[0], "Startup");
    // Chosen up front, since the test later loads the match scene directly and picks no level in
    // the menu.
    game::LevelSelection::loadedLevel = store.Load<game::Level>("levels/level1.json");

    ASSERT_TRUE(scenes.LoadNow("Startup"));
    game::SaveManager* save = game::SaveManager::instance.Get();
    ASSERT_NE(save, nullptr) << "created with the start-up scene";
    EXPECT_EQ(game::SettingsManager::instance.Get(), nullptr);
    // The data folder is new, so this is a first run: creating the save manager has already
    // written the default record, before any frame has run.
    EXPECT_EQ(StoredOnDisk("SaveData"),
              R"({"gamesPlayed":0,"lastUnlockedLevel":0,"musicOn":true,"soundOn":true})");

    w.Step();  // the initializer's start hook: the ads, then build index 1 at the end of the frame
    EXPECT_EQ(ads->Count("Initialize()"), 1);
    EXPECT_EQ(scenes.ActiveName(), "MainMenu");
    EXPECT_EQ(scenes.ActiveName(), scenes.BuildList()[1]);
    // Compares addresses, so a second save manager created by the menu would fail here even with
    // equal data.
    EXPECT_EQ(game::SaveManager::instance.Get(), save) << "kept across the load";
    EXPECT_EQ(game::AdsManager::instance.Get(), nullptr) << "its object went with the start-up scene";

    ASSERT_TRUE(scenes.LoadNow(game::LevelSelection::kMatchScene));
    EXPECT_EQ(game::SaveManager::instance.Get(), save) << "kept across the next load too";
    ASSERT_NE(game::SettingsManager::instance.Get(), nullptr);

    // Changed after the match scene is loaded and before its first frame. The stored record still
    // has the sound on, so the -80 below can only come from the kept manager's record in memory,
    // applied when the match starts.
    save->saveData.soundOn = false;
    w.Step();  // the match starts and applies the settings
    float sfx = 1;
    ASSERT_NE(game::SettingsManager::instance->audioMixer.Get(), nullptr);
    game::SettingsManager::instance->audioMixer->GetFloat("SFX", sfx);
    EXPECT_EQ(sfx, -80);
}

TEST_F(StartupSceneTest, TheShippedAdSettingsAreInTestingModeWithAllUnits) {
    testing_support::TestWorld w;
    // The root has to be set before Instance() is asked for, as the settings are read from the
    // shipped assets; no scene is needed for that.
    w.engine.Module<AssetStore>().SetRoot(testing_support::kShippedAssets);
    const game::AdUnitsHolder* units = game::AdUnitsHolder::Instance();
    ASSERT_NE(units, nullptr);
    EXPECT_TRUE(units->testingMode);
    EXPECT_FALSE(units->KeyID().empty());
    EXPECT_TRUE(IsAdvertisingIdFormat(units->TestDeviceID()));
    // The unit IDs depend on the platform, so each one is checked under both. The checks inside
    // the loop do not stop the test, which lets it reach the call that removes the override;
    // otherwise later tests would run under the last platform set.
    for (PlatformKind platform : {PlatformKind::Android, PlatformKind::IOS}) {
        OverridePlatform(platform);
        EXPECT_FALSE(units->InterstitialID().empty());
        EXPECT_FALSE(units->RewardedID().empty());
        EXPECT_FALSE(units->BannerID().empty());
    }
    ClearPlatformOverride();
}

}  // namespace
