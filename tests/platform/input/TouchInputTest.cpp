/*
 * Checks touches as the input module reports them: phases, movement per frame, order, lookup by
 * finger id and the pointer built from the first touch. Scripted tests queue their frames up front
 * with NextFrame, then step the world once for each and read the result. Tests of the pointer
 * override the platform first, so that it is taken from touches and not from the mouse.
 */
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

class TouchInput : public ::testing::Test {
protected:
    // Tests that pose as a phone leave the override set; the next test must not inherit it.
    void TearDown() override { ClearPlatformOverride(); }
    TestWorld w;
    Input& input = Input::Of(w.engine);
    ScriptedInput& script = input.Scripted();
};

}  // namespace

TEST_F(TouchInput, ATouchGoesThroughItsPhasesWithMovementSinceTheLastFrame) {
    script.BeginTouch(7, {100, 100});
    script.NextFrame();  // resting
    script.NextFrame().MoveTouch(7, {130, 90});
    script.NextFrame().MoveTouch(7, {135, 95});
    // No position is given, so the touch ends where it last was, (135, 95), with no movement.
    script.NextFrame().EndTouch(7);

    struct Expected {
        TouchPhase phase;
        Vec2 position, delta;
    };
    // One entry per scripted frame. The delta is taken from the frame before, not from the start:
    // (135, 95) - (130, 90) = (5, 5), not (35, -5).
    const Expected expected[] = {
        {TouchPhase::Began, {100, 100}, {0, 0}},   {TouchPhase::Stationary, {100, 100}, {0, 0}},
        {TouchPhase::Moved, {130, 90}, {30, -10}}, {TouchPhase::Moved, {135, 95}, {5, 5}},
        {TouchPhase::Ended, {135, 95}, {0, 0}},
    };
    for (const Expected& e : expected) {
        w.Step();
        ASSERT_EQ(input.TouchCount(), 1);
        const Touch& t = input.GetTouch(0);
        EXPECT_EQ(t.fingerId, 7);
        EXPECT_EQ(t.phase, e.phase) << ToString(e.phase);
        EXPECT_EQ(t.position, e.position) << ToString(e.phase);
        EXPECT_EQ(t.deltaPosition, e.delta) << ToString(e.phase);
    }
    w.Step();
    EXPECT_EQ(input.TouchCount(), 0);
}

TEST_F(TouchInput, ACancelledTouchLastsOneFrameAndIsNotARelease) {
    OverridePlatform(PlatformKind::Android);
    script.BeginTouch(1, {10, 10});
    script.NextFrame().CancelTouch(1);
    w.Step();
    EXPECT_TRUE(input.PrimaryPointer().pressed);
    w.Step();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Canceled);
    // The pointer is still there for this frame with canceled set and released clear, so code that
    // acts on a release does not take it for a tap.
    InputPointer p = input.PrimaryPointer();
    EXPECT_TRUE(p.canceled);
    EXPECT_FALSE(p.released);
    EXPECT_FALSE(p.held);
    w.Step();
    EXPECT_EQ(input.TouchCount(), 0);
    EXPECT_FALSE(input.PrimaryPointer().present);
}

TEST_F(TouchInput, SeveralFingersKeepTheirOrderAndIdentity) {
    script.BeginTouch(3, {1, 1}).BeginTouch(5, {2, 2});
    script.NextFrame().MoveTouch(5, {4, 6}).EndTouch(3);
    w.Step();
    ASSERT_EQ(input.TouchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).fingerId, 3);
    EXPECT_EQ(input.GetTouch(1).fingerId, 5);
    w.Step();
    ASSERT_NE(input.FindTouch(5), nullptr);
    EXPECT_EQ(input.FindTouch(5)->deltaPosition, (Vec2{2, 4}));
    // An ended finger can still be looked up in its last frame; one step later FindTouch gives
    // null.
    EXPECT_EQ(input.FindTouch(3)->phase, TouchPhase::Ended);
    w.Step();
    ASSERT_EQ(input.TouchCount(), 1);
    // With finger 3 gone, 5 moves down to index 0. An index may change from frame to frame; the
    // finger id does not.
    EXPECT_EQ(input.GetTouch(0).fingerId, 5);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(input.FindTouch(3), nullptr);
}

TEST_F(TouchInput, ReadingATouchOutOfRangeLogsAndGivesACancelledTouch) {
    LogCapture log;
    log.SetEcho(false);
    w.Step();
    const Touch& t = input.GetTouch(0);
    EXPECT_EQ(t.fingerId, -1);
    EXPECT_EQ(t.phase, TouchPhase::Canceled);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
}

TEST_F(TouchInput, PrimaryPointerOnAPhoneIsTheFirstTouch) {
    OverridePlatform(PlatformKind::IOS);
    EXPECT_TRUE(input.IsMobile());
    w.Step();
    EXPECT_FALSE(input.PrimaryPointer().present);

    // The mouse position and the second finger are decoys: the pointer must be at (50, 60), where
    // finger 4 landed first.
    script.SetMousePosition({999, 999}).BeginTouch(4, {50, 60}).BeginTouch(8, {1, 1});
    script.NextFrame();
    script.NextFrame().EndTouch(4);
    w.Step();
    InputPointer p = input.PrimaryPointer();
    EXPECT_TRUE(p.present && p.pressed && p.held);
    EXPECT_EQ(p.position, (Vec2{50, 60}));
    EXPECT_EQ(p.touchId, 4);
    w.Step();
    p = input.PrimaryPointer();
    EXPECT_TRUE(p.held);
    EXPECT_FALSE(p.pressed);
    w.Step();
    EXPECT_TRUE(input.PrimaryPointer().released);
}

TEST_F(TouchInput, AFingerReportedTwiceInOneFrameCountsOnce) {
    class Twice : public InputBackend {
    public:
        // Reports finger 2 twice in the same poll, with different positions and phases.
        void Poll(InputFrame& f) override {
            f.touches.push_back({2, {1, 1}, {}, TouchPhase::Began});
            f.touches.push_back({2, {9, 9}, {}, TouchPhase::Moved});
        }
    };
    input.SetBackend(std::make_unique<Twice>());
    w.Step();
    ASSERT_EQ(input.TouchCount(), 1);
    // The first entry wins; the one at (9, 9) is dropped.
    EXPECT_EQ(input.GetTouch(0).position, (Vec2{1, 1}));
}
