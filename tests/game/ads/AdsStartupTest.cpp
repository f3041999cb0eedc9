// The ad manager's start-up: the SDK set-up in order, the initialised event, the impression
// subscription, the settings asset missing or broken, and the statics after the manager's object
// has gone with the start-up scene.
#include <gtest/gtest.h>

#include "AdsWorld.h"
#include "game/ads/AdUnitsHolder.h"

using namespace engine;
using game::AdsManager;

namespace {

class AdsStartupTest : public ads_test::AdsTest {};

// The calls are compared as one list, so an extra, missing or reordered SDK call fails the test.
TEST_F(AdsStartupTest, InitializeCreatesTheManagerAndSetsUpTheSdkInOrder) {
    LogCapture logs;
    Settings({.testing = true});
    AdsManager::Initialize();
    ASSERT_NE(AdsManager::instance.Get(), nullptr);
    EXPECT_EQ(AdsManager::instance->Owner().GetName(), "AdsManager");
    EXPECT_EQ(ads->Calls(), (std::vector<std::string>{
                                "SetTestDeviceAdvertisingIds(" + std::string(ads_test::kTestDevice) + ")",
                                "SetSdkKey(" + std::string(ads_test::kKey) + ")", "Initialize()",
                                "SetVerboseLogging(true)"}));
    EXPECT_TRUE(analytics->IsSubscribedToAdImpressions());
    AdsManager::Initialize();  // a live manager: nothing more
    EXPECT_EQ(ads->Count("Initialize()"), 1);

    // Clearing the record leaves only what the initialised event itself sets off: the debugger,
    // shown because testing is on, and the first interstitial load.
    ads->ClearCalls();
    ads->FireInitialized();
    EXPECT_EQ(ads->Calls(),
              (std::vector<std::string>{"ShowMediationDebugger()", "Load(interstitial, int-ios)"}));
    EXPECT_EQ(logs.Count(LogLevel::Info, "OnSdkInitializedEvent"), 1);
    ads->FireImpression(AdFormat::Interstitial, ads_test::kInterstitial, 0.002);
    // The manager subscribed during Initialize, so one impression reported by the ad SDK becomes
    // exactly one analytics call.
    EXPECT_EQ(analytics->Calls().size(), 1u);

    // The secrets never reach the log whole.
    for (const LogCapture::Line& line : logs.Lines()) {
        EXPECT_EQ(line.text.find(ads_test::kKey), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find(ads_test::kTestDevice), std::string::npos) << line.text;
    }
    // The key does appear in the log, cut to its first four characters; without this check the
    // loop above would also pass if nothing were logged.
    EXPECT_TRUE(logs.Contains("sdk-"));
}

TEST_F(AdsStartupTest, OutsideTestingModeNoTestDeviceAndNoDebugger) {
    StartUp({.testing = false});
    EXPECT_EQ(ads->CountPrefix("SetTestDeviceAdvertisingIds"), 0);
    EXPECT_EQ(ads->Count("ShowMediationDebugger()"), 0);
    EXPECT_EQ(InterstitialLoads(), 1);
    EXPECT_EQ(RewardedLoads(), 0) << "start-up sets up interstitials only";
}

TEST_F(AdsStartupTest, RegisterOnInitializedWaitsForTheSdkOrAnswersAtOnceWithTheConsentStateOnly) {
    Settings({});
    std::vector<AdConfiguration> seen;
    const auto id = AdsManager::RegisterOnInitialized([&](const AdConfiguration& c) { seen.push_back(c); });
    const auto removed =
        AdsManager::RegisterOnInitialized([&](const AdConfiguration& c) { seen.push_back(c); });
    // Both handlers were registered before the SDK was ready. Removing the second is why the event
    // below adds one entry to `seen` and not two.
    AdsManager::UnregisterOnInitialized(removed);
    EXPECT_NE(id, 0u);
    ads->FireInitialized({ConsentDialogState::Applies, "DE", true});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].countryCode, "DE");

    // Once the SDK is ready the handler is called during registration, and the returned id is 0,
    // unlike the nonzero id of a handler that is waiting.
    EXPECT_EQ(AdsManager::RegisterOnInitialized([&](const AdConfiguration& c) { seen.push_back(c); }), 0u);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].consentDialogState, ConsentDialogState::Applies);
    EXPECT_EQ(seen[1].countryCode, "") << "a new record with the consent state only";
    EXPECT_TRUE(AdsManager::IsInitialized());
}

// Both ways of lacking settings, an absent asset and an unreadable one, must lead to the same
// behaviour, so the tests share one check.
class AdsWithoutSettingsTest : public ads_test::AdsTest {
protected:
    /// Start-up and both show requests without usable settings.
    void ExpectAdsOff() {
        LogCapture logs;
        // Called twice because a failed start leaves no manager behind: the second call must not
        // log the error again, and neither must the show requests that follow.
        AdsManager::Initialize();
        AdsManager::Initialize();
        EXPECT_EQ(AdsManager::instance.Get(), nullptr);
        EXPECT_TRUE(ads->Calls().empty()) << "nothing set up";
        AdsManager::ShowInterstitial(Record("interstitial"), true);
        AdsManager::ShowRewarded(Record("rewarded"));
        // Each request is answered with false straight away, so a caller waiting for its
        // completion is not left hanging.
        EXPECT_EQ(results, (std::vector<std::string>{"interstitial:false", "rewarded:false"}));
        EXPECT_FALSE(AdsManager::CanShowRewarded());
        EXPECT_TRUE(ads->Calls().empty());
        EXPECT_EQ(logs.CountLevel(LogLevel::Error), 1);
        EXPECT_TRUE(logs.Contains("Ad Units Holder"));
    }
};

// The fixture's asset root is an empty folder and no settings text is given, so the asset cannot
// be found.
TEST_F(AdsWithoutSettingsTest, AMissingAssetLogsOneErrorAndEveryShowAnswersFalse) { ExpectAdsOff(); }

TEST_F(AdsWithoutSettingsTest, ABrokenAssetLogsOneErrorAndEveryShowAnswersFalse) {
    // The text is well-formed JSON, but the frequency is a word where a number is expected.
    SetSettingsText(R"({"asset": "AdUnitsHolder", "fields": {"AD_FREQUENCY_SECONDS": "soon"}})");
    ExpectAdsOff();
}

TEST_F(AdsStartupTest, TheStaticsAndHandlersWorkAfterTheManagersObjectIsGone) {
    StartUp();
    // Unloading the scene takes the manager's object with it. The load, show and hide that follow
    // must therefore work from static state alone.
    w.World().UnloadScene();
    w.Step();
    EXPECT_EQ(AdsManager::instance.Get(), nullptr);
    ReadyInterstitial();
    AdsManager::ShowInterstitial(Record("a"), false);
    EXPECT_EQ(InterstitialShows(), 1);
    ads->FireHidden(AdFormat::Interstitial, ads_test::kInterstitial);
    EXPECT_EQ(results, (std::vector<std::string>{"a:true"}));
}

// The unit is chosen at each call, so changing the platform takes effect at once, without
// initialising the manager again.
TEST_F(AdsStartupTest, EveryUnitIsTheIosValueOffAndroidAndTheAndroidValueOnIt) {
    Settings({});
    for (PlatformKind platform : {PlatformKind::Desktop, PlatformKind::IOS, PlatformKind::Android}) {
        OverridePlatform(platform);
        const bool android = platform == PlatformKind::Android;
        EXPECT_EQ(AdsManager::interstitial(), android ? "int-android" : "int-ios");
        EXPECT_EQ(AdsManager::rewarded(), android ? "rew-android" : "rew-ios");
        EXPECT_EQ(AdsManager::banner(), android ? "ban-android" : "ban-ios");
    }
    // The loop ends on Android and the override is still in force, so the first load asks for the
    // Android unit. The fixture's destructor clears the override.
    AdsManager::Initialize();
    ads->FireInitialized();
    EXPECT_EQ(ads->Count("Load(interstitial, int-android)"), 1);
}

// Eleven characters keep their first four, followed by an ellipsis. Eight are too few to shorten
// without giving away much of the secret, so only the ellipsis is left, as for an empty string.
TEST(AdUnitsHolder, AbbreviatesSecretsForTheLog) {
    EXPECT_EQ(game::AdUnitsHolder::Abbreviated("abcdefghijk"), "abcd\xE2\x80\xA6");
    EXPECT_EQ(game::AdUnitsHolder::Abbreviated("abcdefgh"), "\xE2\x80\xA6");
    EXPECT_EQ(game::AdUnitsHolder::Abbreviated(""), "\xE2\x80\xA6");
}

}  // namespace
