/*
 * Covers frame timing, random ranges, log capture and the platform override in separate tests. The
 * timing test feeds RunFrame chosen durations and builds on the frames before. The platform
 * override outlasts the call that sets it, so its test clears it before ending.
 */
#include <gtest/gtest.h>

#include "support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

TEST(Time, DeltasAreCappedScaledAndCounted) {
    TestWorld w;
    // Two seconds exceed the cap, so this frame counts as kMaxDelta.
    w.engine.RunFrame(2.0f);
    EXPECT_FLOAT_EQ(w.Time().RealDelta(), Time::kMaxDelta);
    w.Time().SetTimeScale(2);
    w.engine.RunFrame(0.1f);
    EXPECT_FLOAT_EQ(w.Time().Delta(), 0.2f);
    EXPECT_FLOAT_EQ(w.Time().RealDelta(), 0.1f);
    EXPECT_EQ(w.Time().FrameCount(), 2u);
    // Sums capped and scaled time: kMaxDelta at scale 1, then 0.1 s at scale 2, which is 0.2.
    EXPECT_NEAR(w.Time().SinceStart(), Time::kMaxDelta + 0.2f, 1e-6f);
    w.Time().SetTimeScale(-1);
    EXPECT_EQ(w.Time().TimeScale(), 0);
    w.Time().SetPhysicsStep(0);
    EXPECT_FLOAT_EQ(w.Time().PhysicsStep(), 0.02f);
    w.Time().SetTargetFrameRate(60);
    w.Time().SetVSyncCount(0);
    EXPECT_EQ(w.Time().TargetFrameRate(), 60);
    EXPECT_EQ(w.Time().VSyncCount(), 0);
}

TEST(RandomNumbers, RangesFollowTheirContractsAndSeedsRepeat) {
    Random a(7), b(7);
    for (int i = 0; i < 1000; ++i) {
        float f = a.Range(-2.0f, 3.0f);
        EXPECT_GE(f, -2.0f);
        EXPECT_LE(f, 3.0f);
        // The whole-number range leaves out its upper end, while the float range above may return
        // it.
        int n = a.Range(0, 3);
        EXPECT_GE(n, 0);
        EXPECT_LT(n, 3);
        float u = a.Value();
        EXPECT_GE(u, 0.0f);
        EXPECT_LE(u, 1.0f);
        (void)b.Range(-2.0f, 3.0f);
        (void)b.Range(0, 3);
        (void)b.Value();
    }
    // b has made the same draws in the same order, so equal seeds must leave both generators in
    // step.
    EXPECT_EQ(a.NextU32(), b.NextU32());
    EXPECT_EQ(a.Range(5, 5), 5);
    // An empty or reversed whole-number range gives the first argument.
    EXPECT_EQ(a.Range(5, 2), 5);
    EXPECT_FLOAT_EQ(a.Range(1.5f, 1.5f), 1.5f);
}

TEST(Logging, CaptureCountsExactLinesAndLevels) {
    LogCapture capture;
    capture.SetEcho(false);
    log::Warning("No ads available");
    log::Warning("No ads available yet");
    log::Error("broken");
    // Count compares whole lines, so the longer warning is not counted; Contains accepts a part of
    // a line.
    EXPECT_EQ(capture.Count("No ads available"), 1);
    EXPECT_EQ(capture.Count(LogLevel::Warning, "No ads available"), 1);
    EXPECT_EQ(capture.Count(LogLevel::Error, "No ads available"), 0);
    EXPECT_EQ(capture.CountLevel(LogLevel::Error), 1);
    EXPECT_TRUE(capture.Contains("yet"));
}

TEST(PlatformIdentity, IsDesktopHereAndCanBeOverridden) {
    EXPECT_EQ(CurrentPlatform(), PlatformKind::Desktop);
    EXPECT_FALSE(IsMobilePlatform());
    OverridePlatform(PlatformKind::Android);
    EXPECT_TRUE(IsMobilePlatform());
    EXPECT_STREQ(ToString(CurrentPlatform()), "Android");
    ClearPlatformOverride();
    EXPECT_EQ(CurrentPlatform(), PlatformKind::Desktop);
}
