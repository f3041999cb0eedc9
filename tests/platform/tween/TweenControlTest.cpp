/*
 * Drives tweens frame by frame through a test world and checks what their handles do: completing,
 * killing, and outliving the tween or its engine. The fixture's tween reads and writes one float
 * and counts completions, so a test sees both the applied value and the callbacks. Later tests
 * call back into the tween system from setters and completion callbacks, while a frame is being
 * advanced.
 */
#include <gtest/gtest.h>

#include "platform/tween/Tween.h"
#include "support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

class TweenControl : public ::testing::Test {
protected:
    // Frames last 0.1 seconds, so the default tween of one second needs about ten of them and
    // Step(2) stops well before its end.
    TestWorld w{0.1f};
    float value = 0;
    int completions = 0;

    Tween MakeTween(float end = 1, float seconds = 1) {
        return tween::To([this] { return value; }, [this](float v) { value = v; }, end, seconds)
            .OnComplete([this] { ++completions; });
    }
};

}  // namespace

TEST_F(TweenControl, CompleteJumpsToTheEndAndRunsCallbacksOnce) {
    Tween t = MakeTween(4);
    w.Step(2);
    t.Complete();
    EXPECT_EQ(value, 4.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(t.IsRunning());
    t.Complete();
    w.Step(20);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenControl, CompleteWithoutCallbacksAppliesTheEndButCallsNothing) {
    Tween t = MakeTween(4);
    w.Step(2);
    t.Complete(false);
    EXPECT_EQ(value, 4.0f);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(t.IsRunning());
}

TEST_F(TweenControl, CompleteBeforeTheFirstFrameStillReadsTheStartAndLandsOnTheEnd) {
    // Set before the tween exists; no frame runs, so Complete() alone has to bring the value from
    // 2 to 7.
    value = 2;
    Tween t = MakeTween(7);
    t.Complete();
    EXPECT_EQ(value, 7.0f);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenControl, KillStopsWithoutApplyingAndWithoutCallbacks) {
    Tween t = MakeTween(1).SetEase(Ease::Linear);
    w.Step(3);
    float at = value;
    t.Kill();
    w.Step(20);
    EXPECT_EQ(value, at);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(t.IsRunning());
}

TEST_F(TweenControl, OldHandleStaysDeadWhenItsSlotIsReused) {
    Tween first = MakeTween();
    first.Kill();
    Tween second = MakeTween(9);
    EXPECT_FALSE(first.IsRunning());
    EXPECT_TRUE(second.IsRunning());
    first.Complete();  // must not reach the new tween in the same slot
    first.Kill();
    EXPECT_TRUE(second.IsRunning());
    EXPECT_NE(value, 9.0f);
}

TEST_F(TweenControl, DefaultHandleAndHandlesAfterTheEngineAreDead) {
    Tween none;
    EXPECT_FALSE(none.IsRunning());
    none.Complete();
    none.Kill();
    Tween kept;
    {
        TestWorld other{0.1f};
        kept = tween::To(
            nullptr, [](float) {}, 1, 5);
        EXPECT_TRUE(kept.IsRunning());
    }
    EXPECT_FALSE(kept.IsRunning()) << "a handle from an engine that is gone never resolves";
    kept.Complete();
}

TEST_F(TweenControl, SetterThatKillsItsOwnTweenEndsItSafely) {
    // Declared before the tween is made, because the setter captures the handle by reference and
    // uses it once frames run.
    Tween t;
    int calls = 0;
    t = tween::To(
        nullptr,
        [&](float) {
            ++calls;
            t.Kill();
        },
        1, 1);
    w.Step(5);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(t.IsRunning());
    EXPECT_EQ(tween::Module().RunningCount(), 0u);
}

TEST_F(TweenControl, SetterThatCompletesItsOwnTweenIsNotReentered) {
    Tween t;
    int calls = 0;
    int done = 0;
    t = tween::To(
            nullptr,
            [&](float) {
                ++calls;
                // Completing applies the end value, which calls this setter a second time. The
                // nested Complete() must then do nothing, or the two would call each other without
                // end.
                t.Complete();
            },
            1, 1)
            .OnComplete([&] { ++done; });
    w.Step(3);
    EXPECT_EQ(calls, 2) << "the frame's value, then the end value";
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(t.IsRunning());
}

TEST_F(TweenControl, CompletionCallbackMayStartTheNextTween) {
    std::vector<float> seen;
    Tween second;
    MakeTween(1, 0.2f).OnComplete([&] {
        second = tween::To([] { return 10.0f; }, [&](float v) { seen.push_back(v); }, 20, 0.2f)
                     .SetEase(Ease::Linear);
    });
    w.Step(2);
    EXPECT_TRUE(second.IsRunning());
    EXPECT_TRUE(seen.empty()) << "made during this frame's advance: moves from the next frame";
    w.Step(2);
    ASSERT_EQ(seen.size(), 2u);
    // Linear from 10 to 20 over two frames: the first frame is halfway, at 15, and the second
    // lands on 20.
    EXPECT_NEAR(seen[0], 15.0f, 1e-4f);
    EXPECT_EQ(seen[1], 20.0f);
}

TEST_F(TweenControl, ManyTweensCreatedAndKilledInsideCallbacksKeepCountsRight) {
    std::vector<Tween> made;
    for (int i = 0; i < 20; ++i) {
        tween::To(
            nullptr,
            [&made](float) {
                for (int k = 0; k < 5; ++k)
                    made.push_back(tween::To(
                        nullptr, [](float) {}, 1, 10));
                // Kills a tween made a little earlier while the frame is still advancing. With 15
                // handles collected, for example, it kills index 8.
                if (made.size() > 10) made[made.size() - 7].Kill();
            },
            1, 0.1f);
    }
    w.Step(3);
    std::size_t alive = 0;
    // The 20 outer tweens last one frame and are over by now, while the inner ones run for 10
    // seconds. The module's count must therefore equal the handles that still report running.
    for (const Tween& t : made) alive += t.IsRunning() ? 1 : 0;
    EXPECT_EQ(tween::Module().RunningCount(), alive);
    EXPECT_EQ(tween::Module().KillAll(), static_cast<int>(alive));
    EXPECT_EQ(tween::Module().RunningCount(), 0u);
}
