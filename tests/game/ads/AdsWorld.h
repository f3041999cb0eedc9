/*
 * Gives ad tests a world in which the manager talks to recording doubles instead of real SDKs. A
 * test supplies settings, starts the manager and then fires SDK events by hand; the requests the
 * manager makes are read back from the doubles' call lists, and its answers to callers collect in
 * `results`. The manager's state is static and shared by the whole process, so the fixture resets
 * it on both sides of a test. Settings have to be given before Initialize, since without them the
 * manager does not start.
 */
#pragma once
// The ad manager against the recording SDK double, with the ad settings given as text, a store in
// memory and a clean slate of the manager's statics before and after each test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/ads/AdsManager.h"
#include "platform/assets/Assets.h"
#include "platform/sdk/Sdk.h"
#include "platform/store/Store.h"
#include "platform/store/StoreTestSupport.h"
#include "support/TestWorld.h"

namespace ads_test {

inline constexpr const char* kInterstitial = "int-ios";  // the desktop reads the iOS values
inline constexpr const char* kRewarded = "rew-ios";
inline constexpr const char* kBanner = "ban-ios";
inline constexpr const char* kKey = "sdk-key-0123456789";
inline constexpr const char* kTestDevice = "7e3f9a2c-41d8-4b6e-9c05-d2a8f61b3e47";

// The defaults put no wait, declined calls or skips in the way of an interstitial, so a test sets
// only the limit it is about.
struct AdNumbers {
    int frequencySeconds = 0;
    int declinedToShow = 0;
    int rewardedLimit = 1;
    int skips = 0;
    bool testing = false;
};

// Builds the settings asset as JSON text. The strings go in unescaped, so the constants above must
// not contain quotes or backslashes.
inline std::string SettingsText(const AdNumbers& n) {
    return std::string(R"({"asset": "AdUnitsHolder", "name": "Ad Units Holder", "fields": {)") +
           R"("testingMode": )" + (n.testing ? "true" : "false") + R"(, "key": ")" + kKey +
           R"(", "testDeviceID": ")" + kTestDevice + R"(",)" +
           R"("bannerID": {"androidString": "ban-android", "iosString": "ban-ios"},)" +
           R"("interstitialID": {"androidString": "int-android", "iosString": "int-ios"},)" +
           R"("rewardedID": {"androidString": "rew-android", "iosString": "rew-ios"},)" +
           R"("AD_FREQUENCY_SECONDS": )" + std::to_string(n.frequencySeconds) +
           R"(, "CALLS_DECLINED_TO_SHOW_INTERSTITIAL": )" + std::to_string(n.declinedToShow) +
           R"(, "LIMIT_REWARDED_PER_SESSION": )" + std::to_string(n.rewardedLimit) +
           R"(, "INTERSTITIAL_SKIPS": )" + std::to_string(n.skips) + "}}";
}

class AdsTest : public ::testing::Test {
protected:
    // The world already exists when this body runs, but no test has initialised the manager yet.
    // Pointing the asset store at an empty folder means that the settings come from the test's own
    // text or not at all.
    AdsTest() {
        engine::Store::UseInMemoryDefault();
        engine::SdkDispatcher::Instance().Clear();
        game::AdsManager::ResetState();
        w.engine.Module<engine::AssetStore>().SetRoot(emptyAssets.Path());
    }
    // Runs before the members are destroyed, so the manager's statics are reset while the world
    // and the doubles still exist.
    ~AdsTest() override {
        game::AdsManager::ResetState();
        engine::SdkDispatcher::Instance().Clear();
        engine::Store::CloseDefault();
        engine::ClearPlatformOverride();
    }

    void Settings(const AdNumbers& numbers) { SetSettingsText(SettingsText(numbers)); }
    // Stands in for the file at the path where the manager looks for its settings; passing broken
    // text here tests how it copes.
    void SetSettingsText(std::string text) {
        w.engine.Module<engine::AssetStore>().SetFileText("resources/Ad Units Holder.json", std::move(text));
    }
    /// Initialize with the SDK reporting itself ready at once; the first load is then asked for.
    void StartUp(const AdNumbers& numbers = {}) {
        Settings(numbers);
        game::AdsManager::Initialize();
        ads->FireInitialized();
    }
    void ReadyInterstitial() { ads->FireLoaded(engine::AdFormat::Interstitial, kInterstitial); }
    // Matches the recorded call exactly, iOS unit included, so loads made under an Android
    // override are not counted.
    int InterstitialLoads() const {
        return ads->Count(std::string("Load(interstitial, ") + kInterstitial + ")");
    }
    int InterstitialShows() const {
        return ads->Count(std::string("Show(interstitial, ") + kInterstitial + ")");
    }
    int RewardedLoads() const { return ads->Count(std::string("Load(rewarded, ") + kRewarded + ")"); }

    /// Results of completion callbacks, in order, tagged by the request that made them.
    std::vector<std::string> results;
    // The callback writes into this fixture's `results`, so it must not be called after the
    // fixture is gone.
    game::AdsManager::Completion Record(const std::string& tag) {
        return [this, tag](bool shown) { results.push_back(tag + (shown ? ":true" : ":false")); };
    }

    // Members are built in this order: each double exists before the scope that installs it, and
    // both scopes are in place before the world. They are destroyed in reverse, so the world goes
    // while the doubles are still installed.
    store_test::TempDir emptyAssets;
    std::shared_ptr<engine::RecordingAdMediation> ads = std::make_shared<engine::RecordingAdMediation>();
    engine::sdk::ScopedAds scopedAds{ads};
    std::shared_ptr<engine::RecordingAnalytics> analytics = std::make_shared<engine::RecordingAnalytics>();
    engine::sdk::ScopedAnalytics scopedAnalytics{analytics};
    testing_support::TestWorld w;
};

}  // namespace ads_test
