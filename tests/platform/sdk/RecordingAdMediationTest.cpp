/*
 * Checks the two halves of RecordingAdMediation, which other tests use in place of a real ad
 * network. Calls made on it are written down as text in the order they came, and the Fire methods
 * play the part of the network by raising its events. The events reach subscribers directly, so no
 * world, frame or dispatcher is needed here.
 */
#include <gtest/gtest.h>

#include "AdJournal.h"
#include "platform/sdk/RecordingAdMediation.h"

using namespace engine;
using testing_support::AdJournal;

TEST(RecordingAds, RecordsEveryCallInOrder) {
    RecordingAdMediation ads;
    ads.SetTestDeviceAdvertisingIds({"a", "b"});
    ads.SetSdkKey("key");
    ads.Initialize();
    ads.SetVerboseLogging(true);
    ads.ShowMediationDebugger();
    ads.LoadInterstitial("i");
    ads.ShowInterstitial("i");
    ads.ShowRewarded("r", "shop");
    ads.CreateBanner("b", BannerPosition::BottomCenter);
    ads.SetBannerBackgroundColor("b", Color(1, 1, 1, 0));
    ads.ShowBanner("b");
    ads.HideBanner("b");
    (void)ads.IsInterstitialReady("i");
    // The convenience calls are recorded in their general form, so LoadInterstitial appears as
    // Load with the format as its first argument. A placement is written only where one was given,
    // and the readiness query above leaves no entry.
    EXPECT_EQ(ads.Calls(),
              (std::vector<std::string>{
                  "SetTestDeviceAdvertisingIds(a, b)", "SetSdkKey(key)", "Initialize()",
                  "SetVerboseLogging(true)", "ShowMediationDebugger()", "Load(interstitial, i)",
                  "Show(interstitial, i)", "Show(rewarded, r, shop)", "CreateBanner(b, BottomCenter)",
                  "SetBannerBackgroundColor(b, 1, 1, 1, 0)", "Show(banner, b)", "Hide(banner, b)"}));
    EXPECT_EQ(ads.Count("Load(interstitial, i)"), 1);
    // The opening bracket belongs to the prefix, so ShowMediationDebugger is not counted. The
    // three matches are the interstitial, the rewarded ad and the banner.
    EXPECT_EQ(ads.CountPrefix("Show("), 3);
}

TEST(RecordingAds, FiredEventsReachSubscribersAtOnceAndDriveTheReadyFlags) {
    RecordingAdMediation ads;
    AdJournal journal(ads);
    AdConfiguration config;
    config.consentDialogState = ConsentDialogState::Applies;
    ads.FireInitialized(config);
    EXPECT_TRUE(ads.IsInitialized());
    EXPECT_EQ(ads.Configuration().consentDialogState, ConsentDialogState::Applies);
    ads.FireLoaded(AdFormat::Interstitial, "i");
    EXPECT_TRUE(ads.IsInterstitialReady("i"));
    // The show clears the ready flag by itself but raises no event. The displayed line in the
    // journal comes from the FireDisplayed call that follows.
    ads.ShowInterstitial("i");
    EXPECT_FALSE(ads.IsInterstitialReady("i")) << "a show uses the ad up";
    ads.FireDisplayed(AdFormat::Interstitial, "i");
    ads.FireClicked(AdFormat::Interstitial, "i");
    ads.FireImpression(AdFormat::Interstitial, "i", 0.5);
    ads.FireHidden(AdFormat::Interstitial, "i");
    ads.FireLoadFailed(AdFormat::Rewarded, "r", AdErrorCode::NetworkFailure);
    ads.FireDisplayFailed(AdFormat::Rewarded, "r", AdErrorCode::NotReady);
    ads.FireRewardReceived("r", "gems", 3);
    EXPECT_EQ(journal.Take(),
              (std::vector<std::string>{"initialized Applies", "loaded interstitial i",
                                        "displayed interstitial i", "clicked interstitial i", "impression i",
                                        "hidden interstitial i", "loadFailed rewarded r network failure",
                                        "displayFailed rewarded r no ad ready", "reward r gems 3"}));
    ASSERT_EQ(journal.impressions.size(), 1u);
    EXPECT_DOUBLE_EQ(journal.impressions[0].revenue, 0.5);
    // This sets the flag without raising an event, for tests that need a ready ad and no loaded
    // line.
    ads.SetReady(AdFormat::Rewarded, "r", true);
    EXPECT_TRUE(ads.IsRewardedReady("r"));
}
