// Rewarded ads (once set up) and the banner operations.
#include <gtest/gtest.h>

#include "AdsWorld.h"

using namespace engine;
using game::AdsManager;

namespace {

// Covers the order in which reward, hidden and failure events reach a rewarded request. Whichever
// event settles the request first gives its answer.
class RewardedTest : public ads_test::AdsTest {
protected:
    // Rewarded ads are set up by a separate call, made after StartUp has supplied the limit.
    void StartRewarded(int limit) {
        StartUp({.rewardedLimit = limit});
        AdsManager::InitializeRewardedAds();
    }
    void ReadyRewarded() { ads->FireLoaded(AdFormat::Rewarded, ads_test::kRewarded); }
    int RewardedShows() const { return ads->Count("Show(rewarded, rew-ios)"); }
};

// A limit of 0 switches rewarded ads off: the ready ad is not shown and the answer is false. The
// refusal still asks for one more load.
TEST_F(RewardedTest, ALimitOfZeroAnswersFalseAtOnceEvenWithAnAdReady) {
    StartRewarded(0);
    ReadyRewarded();
    const int loads = RewardedLoads();
    AdsManager::ShowRewarded(Record("a"));
    EXPECT_EQ(results, (std::vector<std::string>{"a:false"}));
    EXPECT_EQ(RewardedShows(), 0);
    EXPECT_EQ(RewardedLoads(), loads + 1);
}

// The limit is not a cap on the number of shows: with a limit of 1, all three rounds are shown and
// rewarded. The hidden event after each reward adds no second answer.
TEST_F(RewardedTest, AnyOtherLimitShowsWheneverAnAdIsReadyAnyNumberOfTimes) {
    StartRewarded(1);
    for (int i = 0; i < 3; ++i) {
        ReadyRewarded();
        AdsManager::ShowRewarded(Record("r"));
        ads->FireRewardReceived(ads_test::kRewarded);
        ads->FireHidden(AdFormat::Rewarded, ads_test::kRewarded);
    }
    EXPECT_EQ(RewardedShows(), 3);
    EXPECT_EQ(results, (std::vector<std::string>{"r:true", "r:true", "r:true"}));
}

// In the first round the hidden event answers false, and the reward that follows is too late to
// add a true. In the second round a display failure answers false as well.
TEST_F(RewardedTest, WhicheverOfRewardAndHiddenComesFirstDecides) {
    StartRewarded(1);
    ReadyRewarded();
    AdsManager::ShowRewarded(Record("hidden first"));
    ads->FireHidden(AdFormat::Rewarded, ads_test::kRewarded);
    ads->FireRewardReceived(ads_test::kRewarded);
    ReadyRewarded();
    AdsManager::ShowRewarded(Record("display failed"));
    ads->FireDisplayFailed(AdFormat::Rewarded, ads_test::kRewarded);
    EXPECT_EQ(results, (std::vector<std::string>{"hidden first:false", "display failed:false"}));
}

// A load can fail while an ad is on screen. That must not answer the request of the ad being
// watched, so results stays empty until the reward arrives and gives true.
TEST_F(RewardedTest, AFailedLoadAnswersAPendingRequestOnlyWhenNoAdIsOnScreen) {
    StartRewarded(1);
    ReadyRewarded();
    AdsManager::ShowRewarded(Record("shown"));
    ads->FireLoadFailed(AdFormat::Rewarded, ads_test::kRewarded);
    EXPECT_TRUE(results.empty());
    ads->FireRewardReceived(ads_test::kRewarded);
    EXPECT_EQ(results, (std::vector<std::string>{"shown:true"}));
}

class BannerTest : public ads_test::AdsTest {};

// The whole call list is compared, so an extra call or another order fails the test. The calls
// made by StartUp are cleared first for that reason. The last colour component, 0, is the alpha
// that makes the background clear.
TEST_F(BannerTest, CreatedAtTheBottomOnAClearBackgroundMovedShownAndHidden) {
    StartUp();
    ads->ClearCalls();
    AdsManager::InitializeBannerAds();
    AdsManager::ShowBanner(BannerPosition::TopCenter);
    AdsManager::HideBanner();
    EXPECT_EQ(ads->Calls(), (std::vector<std::string>{"CreateBanner(ban-ios, BottomCenter)",
                                                      "SetBannerBackgroundColor(ban-ios, 1, 1, 1, 0)",
                                                      "SetBannerPosition(ban-ios, TopCenter)",
                                                      "Show(banner, ban-ios)", "Hide(banner, ban-ios)"}));
}

}  // namespace
