// Keeping ads loaded: the frame hook's loads behind the loading flags, the back-off of failed
// loads on real time, and a failed load while an interstitial is on screen.
#include <gtest/gtest.h>

#include "AdsWorld.h"

using namespace engine;
using game::AdsManager;

namespace {

class AdLoadsTest : public ads_test::AdsTest {
protected:
    // Moves the dispatcher's clock on without stepping the world, so the frame hook does not run
    // and any new load comes from a scheduled retry.
    void Pump(double seconds) { SdkDispatcher::Instance().Pump(seconds); }
    void FailInterstitialLoad() { ads->FireLoadFailed(AdFormat::Interstitial, ads_test::kInterstitial); }
};

TEST_F(AdLoadsTest, TenFramesWithNoAdReadyAskForOneLoadOfEachKind) {
    Settings({});
    AdsManager::Initialize();
    // The first load raises its loading flag, which keeps the hook from asking again in the
    // remaining frames.
    w.Step(10);
    EXPECT_EQ(InterstitialLoads(), 1);
    EXPECT_EQ(RewardedLoads(), 1);
    EXPECT_TRUE(AdsManager::LOADING_INTERSTITIAL_AD);
}

TEST_F(AdLoadsTest, EverySdkEventOfAKindClearsItsFlag) {
    StartUp();
    // Start-up asks for interstitials only, so the rewarded load is requested by hand to have both
    // flags raised.
    AdsManager::InitializeRewardedAds();
    ASSERT_TRUE(AdsManager::LOADING_INTERSTITIAL_AD && AdsManager::LOADING_REWARDED_AD);
    ads->FireClicked(AdFormat::Interstitial, ads_test::kInterstitial);
    EXPECT_FALSE(AdsManager::LOADING_INTERSTITIAL_AD);
    EXPECT_TRUE(AdsManager::LOADING_REWARDED_AD);
    ads->FireDisplayed(AdFormat::Rewarded, ads_test::kRewarded);
    EXPECT_FALSE(AdsManager::LOADING_REWARDED_AD);
    w.Step();
    EXPECT_EQ(InterstitialLoads(), 2) << "the frame hook asks again";
}

// The delay doubles with each failure in a row up to a ceiling: after 32 seconds comes 60, not 64,
// and it stays there.
TEST_F(AdLoadsTest, AFailedLoadIsRetriedAfterADoublingDelayOfRealTime) {
    StartUp();
    int loads = InterstitialLoads();
    const double expected[] = {1, 2, 4, 8, 16, 32, 60, 60};
    for (double delay : expected) {
        SCOPED_TRACE(delay);
        FailInterstitialLoad();
        w.Step(3);  // the frame hook leaves a scheduled retry alone
        EXPECT_EQ(InterstitialLoads(), loads);
        // The three frames above have already used up part of the delay, so they are subtracted.
        // For a delay of 1 at 60 frames per second this pumps 0.85, reaching 0.9 in all; the 0.2
        // that follows reaches 1.1 and crosses the deadline.
        Pump(delay - 0.1 - 3 * w.Time().RealDelta());
        EXPECT_EQ(InterstitialLoads(), loads);
        Pump(0.2);
        EXPECT_EQ(InterstitialLoads(), ++loads);
    }
    ReadyInterstitial();
    FailInterstitialLoad();
    Pump(0.9);
    EXPECT_EQ(InterstitialLoads(), loads);
    Pump(0.2);
    EXPECT_EQ(InterstitialLoads(), loads + 1) << "back to one second after a load succeeded";
}

TEST_F(AdLoadsTest, AnExplicitLoadGoesToTheSdkAndReplacesTheScheduledRetry) {
    StartUp();
    FailInterstitialLoad();
    const int loads = InterstitialLoads();
    AdsManager::ShowInterstitial(Record("a"), false);  // no ad ready: asks for one at once
    EXPECT_EQ(InterstitialLoads(), loads + 1);
    // Well past the one second after which the first retry was due, so a retry still scheduled
    // would show up as another load.
    Pump(5);
    EXPECT_EQ(InterstitialLoads(), loads + 1) << "the retry was superseded";
}

// The waiting callback belongs to the ad on screen, not to the load that failed, so it is answered
// only when that ad is hidden.
TEST_F(AdLoadsTest, AFailedLoadWhileAnAdIsOnScreenLeavesItsCallbackWaiting) {
    StartUp();
    ReadyInterstitial();
    AdsManager::ShowInterstitial(Record("shown"), true);
    FailInterstitialLoad();
    EXPECT_TRUE(results.empty());
    ads->FireHidden(AdFormat::Interstitial, ads_test::kInterstitial);
    EXPECT_EQ(results, (std::vector<std::string>{"shown:true"}));
}

TEST_F(AdLoadsTest, RetriesWaitForTheRealClockNotTheScaledOne) {
    StartUp();
    FailInterstitialLoad();
    const int loads = InterstitialLoads();
    w.Time().SetTimeScale(0);
    w.Step(30);  // half a second of real time at 60 frames per second
    EXPECT_EQ(InterstitialLoads(), loads);
    // 30 and 31 frames make 61, just over one second of real time, although the scaled clock has
    // stood still.
    w.Step(31);
    EXPECT_EQ(InterstitialLoads(), loads + 1);
}

}  // namespace
