/*
 * Tween timing is checked frame by frame: when a tween first moves, what value it has partway and
 * in which frame it ends. Most tests use the fixture's 0.1 s frames and a tween on its value, with
 * a counter of setter calls. A helper component makes a tween from inside a frame hook, to compare
 * with tweens made between frames. The rest cover time scale, zero and invalid durations, and
 * rounding with finer frames.
 */
#include <gtest/gtest.h>

#include "platform/tween/Tween.h"
#include "support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

// Makes one tween from within OnFrame for each pointer placed in out, and keeps its handle for the
// test to inspect.
class TweenMaker : public Component {
    ENGINE_COMPONENT(TweenMaker, Component)
public:
    float* out = nullptr;
    Tween made;
    void OnFrame() override {
        if (made.IsRunning() || !out) return;
        float* target = out;
        // Cleared so that the hook does not start another tween once this one has ended. The
        // lambda captures the local copy, because out is null by the time it runs.
        out = nullptr;
        // With no getter the tween starts from 0, not from the -1 stored in the target, so its
        // first linear value is 0.1.
        made = tween::To(
                   nullptr, [target](float v) { *target = v; }, 1, 1)
                   .SetEase(Ease::Linear);
    }
};
ENGINE_DEFINE_TYPE(TweenMaker)

class TweenTiming : public ::testing::Test {
protected:
    TestWorld w{0.1f};
    float value = 0;
    int sets = 0;

    // Reads and writes the fixture's value and counts the setter calls. The ease stays at the
    // default unless the caller changes it.
    Tween MakeTween(float end, float seconds) {
        return tween::To([this] { return value; },
                         [this](float v) {
                             value = v;
                             ++sets;
                         },
                         end, seconds);
    }
};

}  // namespace

TEST_F(TweenTiming, OneSecondTweenAtTenthSecondFramesEndsExactlyAtFrameTen) {
    bool completed = false;
    Tween t = MakeTween(1, 1).OnComplete([&] { completed = true; });
    w.Step(9);
    EXPECT_TRUE(t.IsRunning());
    EXPECT_LT(value, 1.0f);
    EXPECT_FALSE(completed);
    w.Step();
    EXPECT_EQ(value, 1.0f);
    EXPECT_TRUE(completed);
    EXPECT_FALSE(t.IsRunning());
    w.Step(3);
    EXPECT_EQ(sets, 10) << "a finished tween is not applied again";
}

TEST_F(TweenTiming, DefaultEaseOutQuadGivesThreeQuartersAtHalfTime) {
    MakeTween(1, 1);
    w.Step(5);
    // The default ease is 1 - (1 - t)^2, so at t = 0.5 it gives 1 - 0.25 = 0.75.
    EXPECT_NEAR(value, 0.75f, 1e-5f);
}

TEST_F(TweenTiming, ChosenEaseIsUsed) {
    MakeTween(1, 1).SetEase(Ease::Linear);
    w.Step(3);
    EXPECT_NEAR(value, 0.3f, 1e-5f);
}

TEST_F(TweenTiming, StartValueIsReadFromTheGetterAtTheFirstAdvance) {
    value = 10;
    Tween t = MakeTween(20, 1).SetEase(Ease::Linear);
    value = 12;  // changed before the tween first moved: the tween starts from here
    w.Step(5);
    // Halfway from 12 to 20 is 16; a start value read at creation would have given 15.
    EXPECT_NEAR(value, 16.0f, 1e-4f);
    EXPECT_TRUE(t.IsRunning());
}

TEST_F(TweenTiming, ScaledTweenFollowsTheTimeScaleAndRealTweenDoesNot) {
    float scaled = 0, real = 0;
    tween::To(
        nullptr, [&](float v) { scaled = v; }, 1, 1)
        .SetEase(Ease::Linear);
    tween::To(
        nullptr, [&](float v) { real = v; }, 1, 1)
        .SetEase(Ease::Linear)
        .SetRealTime();
    w.Time().SetTimeScale(0);
    w.Step(5);
    EXPECT_EQ(scaled, 0.0f);
    EXPECT_NEAR(real, 0.5f, 1e-5f);
    w.Time().SetTimeScale(2);
    w.Step(2);
    // The five paused frames add nothing. Two frames at double speed make 2 * 0.1 * 2 = 0.4 s,
    // while the real-time tween goes from 0.5 to 0.7.
    EXPECT_NEAR(scaled, 0.4f, 1e-5f);
    EXPECT_NEAR(real, 0.7f, 1e-5f);
}

TEST_F(TweenTiming, TweenMadeInAFrameHookFirstMovesInTheNextFrame) {
    float v = -1;
    auto& maker = w.World().CreateObject("maker").AddComponent<TweenMaker>();
    maker.out = &v;
    w.Step();
    ASSERT_TRUE(maker.made.IsRunning());
    EXPECT_EQ(v, -1.0f) << "no time has passed for it yet";
    w.Step();
    EXPECT_NEAR(v, 0.1f, 1e-5f);
    // The step that made the tween did not advance it, so nine advances have passed after ten
    // steps. The next one is the tenth and ends it.
    w.Step(8);
    EXPECT_TRUE(maker.made.IsRunning());
    w.Step();
    EXPECT_EQ(v, 1.0f) << "ends 1 s after it was made";
}

TEST_F(TweenTiming, TweenMadeBetweenFramesMovesInTheVeryNextFrame) {
    w.Step();
    MakeTween(1, 1).SetEase(Ease::Linear);
    w.Step();
    EXPECT_NEAR(value, 0.1f, 1e-5f);
}

TEST_F(TweenTiming, ZeroLengthTweenEndsAtTheNextAdvanceEvenWhilePaused) {
    // At time scale 0 no scaled time passes, so the tween can end only because its length is zero.
    w.Time().SetTimeScale(0);
    bool done = false;
    MakeTween(5, 0).OnComplete([&] { done = true; });
    w.Step();
    EXPECT_EQ(value, 5.0f);
    EXPECT_TRUE(done);
}

TEST_F(TweenTiming, NegativeOrNotANumberDurationIsTakenAsZero) {
    Tween a = MakeTween(3, -1);
    // NaN compares false with every number, so a plain test for negative values would let it
    // through.
    Tween b = MakeTween(3, std::nanf(""));
    EXPECT_EQ(a.Duration(), 0.0f);
    EXPECT_EQ(b.Duration(), 0.0f);
    w.Step();
    EXPECT_EQ(value, 3.0f);
}

TEST(TweenTimingFine, FiftyFramesOfTwoHundredthsEndAOneSecondTween) {
    // Uses its own world, because the fixture's frames of 0.1 s are too coarse to show the
    // rounding.
    TestWorld fine{0.02f};
    float v = 0;
    Tween t = tween::To(
        nullptr, [&](float x) { v = x; }, 1, 1);
    fine.Step(49);
    EXPECT_TRUE(t.IsRunning());
    fine.Step();
    EXPECT_FALSE(t.IsRunning()) << "float frame times that sum to a hair under 1 s still end it";
    EXPECT_EQ(v, 1.0f);
}
