// The interstitial frequency rules and the completion callback of every request.
#include <gtest/gtest.h>

#include "AdsWorld.h"

using namespace engine;
using game::AdsManager;

namespace {

// The cases share one pattern. StartUp sets the rules, a request goes through ShowInterstitial,
// and the callback made by Record(tag) adds "tag:true" or "tag:false" to results. A shown ad stays
// on screen until the test fires its end, so results stays without that tag until then.
class InterstitialRulesTest : public ads_test::AdsTest {
protected:
    /// One request with an ad ready; true when it was shown.
    bool RequestWithAdReady(const std::string& tag, bool force = false) {
        // The ad is made ready before the shows are counted, so a false result means that the
        // rules declined the request, not that an ad was lacking.
        ReadyInterstitial();
        const int before = InterstitialShows();
        AdsManager::ShowInterstitial(Record(tag), force);
        return InterstitialShows() > before;
    }
};

// With skips = 2 and no frequency wait, requests 1 and 2 are declined although an ad is ready, and
// the third is shown. AdsPlayed ends at 3 because declined requests count towards it as well as
// shown ones, while INTERSTITIAL_CALLS goes 1, 2 and back to 0 on the show.
TEST_F(InterstitialRulesTest, TheFirstSkipsOfAnInstallationAreDeclinedAndCounted) {
    StartUp({.frequencySeconds = 0, .declinedToShow = 5, .skips = 2});
    EXPECT_FALSE(RequestWithAdReady("1"));
    EXPECT_FALSE(RequestWithAdReady("2"));
    EXPECT_EQ(results, (std::vector<std::string>{"1:false", "2:false"})) << "at once";
    EXPECT_EQ(AdsManager::INTERSTITIAL_CALLS, 2);
    EXPECT_TRUE(RequestWithAdReady("3"));
    EXPECT_EQ(Store::Default().GetInt("AdsPlayed"), 3);
    EXPECT_TRUE(Store::Default().HasPendingChanges()) << "the counter is not flushed";
    EXPECT_EQ(AdsManager::INTERSTITIAL_CALLS, 0);
}

// Requests 1 to 3 fall inside the 120 seconds and raise the declined count to 3. The fourth finds
// the count equal to declinedToShow, so it passes in spite of the window and sets the count back
// to 0. Request 5 is then declined as the first of a new round.
TEST_F(InterstitialRulesTest, WithinTheFrequencyWindowTheDeclinedCountLetsTheFourthThrough) {
    StartUp({.frequencySeconds = 120, .declinedToShow = 3});
    // A forced show stamps the time of the last interstitial, which opens the window that the next
    // requests run into.
    ASSERT_TRUE(RequestWithAdReady("forced", true));
    ads->FireHidden(AdFormat::Interstitial, ads_test::kInterstitial);
    for (const char* tag : {"1", "2", "3"}) EXPECT_FALSE(RequestWithAdReady(tag));
    EXPECT_EQ(AdsManager::INTERSTITIAL_CALLS, 3);
    EXPECT_TRUE(RequestWithAdReady("4"));
    EXPECT_EQ(AdsManager::INTERSTITIAL_CALLS, 0);
    ads->FireHidden(AdFormat::Interstitial, ads_test::kInterstitial);
    EXPECT_FALSE(RequestWithAdReady("5")) << "the count starts again";
}

// The limit is inclusive: 119 elapsed seconds are too few and 120 are enough. The times are set
// relative to the current clock, so the test need not run for two minutes.
TEST_F(InterstitialRulesTest, TheFrequencyWindowEndsAfterItsSeconds) {
    StartUp({.frequencySeconds = 120, .declinedToShow = 3});
    const float now = w.Time().RealSinceStart();
    AdsManager::LAST_INTERSTITIAL_TIME = now - 119;
    EXPECT_FALSE(AdsManager::CanShowInterstitial());
    AdsManager::LAST_INTERSTITIAL_TIME = now - 120;
    EXPECT_TRUE(AdsManager::CanShowInterstitial());
    // A last time of 0 makes the elapsed time equal to the running time, which is still under 120
    // seconds here.
    AdsManager::LAST_INTERSTITIAL_TIME = 0;
    EXPECT_FALSE(AdsManager::CanShowInterstitial())
        << "the first of a run needs the seconds of running time too";
}

// A declined count of 0 already meets a limit of 0, so the 600-second window holds nothing back.
// The installation skips are checked apart from that: with skips = 1 the first request is still
// declined.
TEST_F(InterstitialRulesTest, WithADeclinedCountOfZeroEveryRequestPassesOnceTheSkipsAreUsed) {
    StartUp({.frequencySeconds = 600, .declinedToShow = 0, .skips = 1});
    EXPECT_FALSE(RequestWithAdReady("skip"));
    for (const char* tag : {"1", "2", "3"}) {
        EXPECT_TRUE(RequestWithAdReady(tag));
        ads->FireHidden(AdFormat::Interstitial, ads_test::kInterstitial);
    }
    EXPECT_EQ(results, (std::vector<std::string>{"skip:false", "1:true", "2:true", "3:true"}));
}

// The request passes the rules, so it is not a declined one and INTERSTITIAL_CALLS stays 0. With
// nothing to show, it answers false at once and asks for one more load.
TEST_F(InterstitialRulesTest, AnAllowedRequestWithNoAdReadyAnswersFalseAndLoadsWithoutCounting) {
    StartUp();
    const int loads = InterstitialLoads();
    AdsManager::ShowInterstitial(Record("a"), false);
    EXPECT_EQ(results, (std::vector<std::string>{"a:false"}));
    EXPECT_EQ(AdsManager::INTERSTITIAL_CALLS, 0);
    EXPECT_EQ(InterstitialLoads(), loads + 1);
    EXPECT_EQ(InterstitialShows(), 0);
}

// Forcing does not stop the rules from being evaluated. The first request is declined by them and
// raises the count from 2 to 3, then fails because no ad is ready. The second is shown, which
// clears the count and stamps the time.
TEST_F(InterstitialRulesTest, ForceShowPassesTheRulesButNotReadiness) {
    StartUp({.frequencySeconds = 120, .declinedToShow = 3, .skips = 5});
    AdsManager::INTERSTITIAL_CALLS = 2;
    AdsManager::ShowInterstitial(Record("not ready"), true);
    EXPECT_EQ(InterstitialShows(), 0);
    EXPECT_EQ(AdsManager::INTERSTITIAL_CALLS, 3) << "declined by the rules: counted";
    EXPECT_TRUE(RequestWithAdReady("forced", true));
    EXPECT_EQ(AdsManager::INTERSTITIAL_CALLS, 0);
    EXPECT_EQ(AdsManager::LAST_INTERSTITIAL_TIME, w.Time().RealSinceStart());
    // The forced request is missing because its ad is still on screen and its callback waits for
    // the end.
    EXPECT_EQ(results, (std::vector<std::string>{"not ready:false"}));
}

// Calling an empty std::function throws, so both forms, {} and nullptr, have to be replaced before
// anything calls them. The first request uses up the single skip and the second is shown, which
// makes two ads played.
TEST_F(InterstitialRulesTest, AnEmptyCallbackIsNeverCalledAndTheRulesRunAsUsual) {
    StartUp({.skips = 1});
    ReadyInterstitial();
    AdsManager::ShowInterstitial({}, false);
    EXPECT_EQ(AdsManager::INTERSTITIAL_CALLS, 1);
    AdsManager::ShowInterstitial(nullptr, false);
    EXPECT_EQ(InterstitialShows(), 1);
    ads->FireHidden(AdFormat::Interstitial, ads_test::kInterstitial);  // reaches the no-op
    EXPECT_EQ(AdsManager::adsPlayed(), 2);
}

// Both ways an ad can end, closed or failed to display, must give the same result: true, since the
// show was started. The callback is wrapped to note which ads call came last at the moment it
// runs.
TEST_F(InterstitialRulesTest, AShownAdsEndLoadsTheNextThenCallsBackTrueOnce) {
    for (bool failedToDisplay : {false, true}) {
        SCOPED_TRACE(failedToDisplay ? "failed to display" : "closed");
        StartUp();
        ASSERT_TRUE(RequestWithAdReady("shown"));
        ads->FireDisplayed(AdFormat::Interstitial, ads_test::kInterstitial);
        EXPECT_TRUE(results.empty()) << "waits for the end";
        std::string lastCall;
        // The init-capture copies the current callback before the assignment replaces it, so the
        // wrapper forwards to the original and not to itself.
        AdsManager::InterstitialClosed = [&, inner = AdsManager::InterstitialClosed](bool shown) {
            lastCall = ads->Calls().back();
            inner(shown);
        };
        if (failedToDisplay)
            ads->FireDisplayFailed(AdFormat::Interstitial, ads_test::kInterstitial);
        else
            ads->FireHidden(AdFormat::Interstitial, ads_test::kInterstitial);
        // A second end event must add nothing to results, because the callback is used up by the
        // first.
        ads->FireHidden(AdFormat::Interstitial, ads_test::kInterstitial);
        EXPECT_EQ(results, (std::vector<std::string>{"shown:true"}));
        EXPECT_EQ(lastCall, "Load(interstitial, int-ios)") << "the load comes before the callback";
        results.clear();
        // The manager's state is static and outlives the pass, so it is reset before StartUp runs
        // again for the other ending.
        AdsManager::ResetState();
    }
}

// There is one callback slot. The second request takes it over and finds no ad ready, so it
// answers false at once and leaves the no-op behind. When the first ad ends, "first" is therefore
// never answered.
TEST_F(InterstitialRulesTest, ASecondRequestWhileOneIsOnScreenReplacesTheFirstsCallback) {
    StartUp();
    ASSERT_TRUE(RequestWithAdReady("first"));
    AdsManager::ShowInterstitial(Record("second"), false);
    EXPECT_EQ(results, (std::vector<std::string>{"second:false"}));
    ads->FireHidden(AdFormat::Interstitial, ads_test::kInterstitial);
    EXPECT_EQ(results, (std::vector<std::string>{"second:false"})) << "the first one's end reaches the no-op";
}

// The slot has to be emptied before the callback runs. If it were cleared afterwards, the request
// made inside the callback would lose its own callback and "next:true" would never arrive.
TEST_F(InterstitialRulesTest, ACallbackThatAsksForTheNextAdKeepsItsRequest) {
    StartUp();
    ASSERT_TRUE(RequestWithAdReady("first"));
    // This takes the place of the callback recorded for "first", which is why that tag does not
    // appear in results.
    AdsManager::InterstitialClosed = [this](bool) {
        ReadyInterstitial();
        AdsManager::ShowInterstitial(Record("next"), true);
    };
    ads->FireHidden(AdFormat::Interstitial, ads_test::kInterstitial);
    EXPECT_EQ(InterstitialShows(), 2);
    ads->FireHidden(AdFormat::Interstitial, ads_test::kInterstitial);
    EXPECT_EQ(results, (std::vector<std::string>{"next:true"}));
}

}  // namespace
