/*
 * Checks which objects sdk::Ads and sdk::Analytics return, by default and while a scoped
 * replacement is installed.
 */
#include <gtest/gtest.h>

#include "platform/sdk/Sdk.h"

using namespace engine;

TEST(SdkAccess, DefaultsAreTheLocalStandIns) {
    // Passing null leaves the default in place for this scope.
    sdk::ScopedAds ads(nullptr);
    sdk::ScopedAnalytics analytics(nullptr);
    EXPECT_NE(dynamic_cast<HouseAdMediation*>(&sdk::Ads()), nullptr);
    EXPECT_NE(dynamic_cast<LocalAnalytics*>(&sdk::Analytics()), nullptr);
}

TEST(SdkAccess, ScopedInstallationIsUsedAndThenPutBack) {
    AdMediation* before = &sdk::Ads();
    auto recording = std::make_shared<RecordingAdMediation>();
    auto analytics = std::make_shared<RecordingAnalytics>();
    {
        sdk::ScopedAds scopedAds(recording);
        sdk::ScopedAnalytics scopedAnalytics(analytics);
        sdk::Ads().Initialize();
        sdk::Analytics().DesignEvent("x");
        EXPECT_EQ(&sdk::Ads(), recording.get());
    }
    // The test shares ownership of both recorders, so their calls can still be read after the
    // scope has removed them.
    EXPECT_EQ(recording->Calls(), (std::vector<std::string>{"Initialize()"}));
    EXPECT_EQ(analytics->Calls(), (std::vector<std::string>{"DesignEvent(x)"}));
    EXPECT_EQ(&sdk::Ads(), before);
}
