/*
 * Checks the recording analytics double and its subscription to an ad SDK's impressions. A fired
 * impression travels from RecordingAdMediation through its impressions event to the subscribed
 * analytics object, which logs it as a call. An analytics object follows one ad SDK at a time, and
 * either of the two may be destroyed first.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/sdk/RecordingAdMediation.h"
#include "platform/sdk/RecordingAnalytics.h"

using namespace engine;

TEST(AnalyticsDouble, RecordsCallsInOrder) {
    RecordingAnalytics a;
    a.Initialize();
    a.ProgressionEvent(ProgressionStatus::Start, "2");
    a.ProgressionEvent(ProgressionStatus::Fail, "2", 4);
    a.DesignEvent("SellTurret_Cannon-clone");
    // The score shows up in the text only where one was passed: the fail call has 4, the start
    // call has none.
    EXPECT_EQ(a.Calls(), (std::vector<std::string>{"Initialize()", "ProgressionEvent(start, 2)",
                                                   "ProgressionEvent(fail, 2, 4)",
                                                   "DesignEvent(SellTurret_Cannon-clone)"}));
    ASSERT_EQ(a.Records().size(), 4u);
    EXPECT_EQ(a.Records()[2].score, 4);
    EXPECT_FALSE(a.Records()[1].score.has_value());
    EXPECT_EQ(a.Records()[3].kind, RecordingAnalytics::Kind::Design);
}

TEST(AnalyticsSubscription, ImpressionsReachTheSubscriberUntilItUnsubscribes) {
    RecordingAdMediation ads;
    RecordingAnalytics a;
    a.SubscribeToAdImpressions(ads);
    EXPECT_TRUE(a.IsSubscribedToAdImpressions());
    ads.FireImpression(AdFormat::Rewarded, "r", 0.01);
    a.UnsubscribeFromAdImpressions();
    ads.FireImpression(AdFormat::Rewarded, "r", 0.02);
    // Only the first impression is logged; the one of 0.02 came after unsubscribing.
    EXPECT_EQ(a.Calls(), (std::vector<std::string>{"AdImpression(rewarded, r, 0.01)"}));
}

TEST(AnalyticsSubscription, SecondSubscriptionMovesIt) {
    RecordingAdMediation first, second;
    RecordingAnalytics a;
    a.SubscribeToAdImpressions(first);
    a.SubscribeToAdImpressions(second);
    first.FireImpression(AdFormat::Interstitial, "one", 1);
    second.FireImpression(AdFormat::Interstitial, "two", 1);
    EXPECT_EQ(a.Calls(), (std::vector<std::string>{"AdImpression(interstitial, two, 1)"}));
    // A count of 2 would mean that the move had left the old handler behind.
    EXPECT_EQ(first.impressions.Count(), 1u) << "only the empty starting handler is left";
}

TEST(AnalyticsSubscription, EitherSideMayGoFirst) {
    auto ads = std::make_unique<RecordingAdMediation>();
    {
        RecordingAnalytics a;
        // Leaving the scope destroys the subscriber, which must take its handler out before the
        // next impression is fired.
        a.SubscribeToAdImpressions(*ads);
    }
    ads->FireImpression(AdFormat::Interstitial, "i", 1);  // the analytics object is gone
    EXPECT_EQ(ads->impressions.Count(), 1u);

    RecordingAnalytics b;
    b.SubscribeToAdImpressions(*ads);
    ads.reset();
    EXPECT_FALSE(b.IsSubscribedToAdImpressions());
    b.UnsubscribeFromAdImpressions();  // must not reach the removed ad SDK
}
