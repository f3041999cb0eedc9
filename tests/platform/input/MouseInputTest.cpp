/*
 * Checks how mouse state changes from frame to frame: button edges, held state, position, scroll
 * and the pointer built from the mouse. Scripted actions are queued on the backend and show in the
 * module's readings only after the world has stepped. One test puts in its own backend, which
 * fills the frame directly.
 */
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

// The three button queries of one frame, compared together so that an expectation covers the whole
// state of a button.
struct ButtonSample {
    bool down, held, up;
    bool operator==(const ButtonSample&) const = default;
};

class MouseInput : public ::testing::Test {
protected:
    // Steps first, then reads: the queries describe the frame that the step has just processed.
    ButtonSample StepAndSample(int button = 0) {
        w.Step();
        return {input.GetMouseButtonDown(button), input.GetMouseButton(button),
                input.GetMouseButtonUp(button)};
    }
    TestWorld w;
    Input& input = Input::Of(w.engine);
    ScriptedInput& script = input.Scripted();
};

}  // namespace

TEST_F(MouseInput, DownAndUpLastExactlyTheFrameTheyHappenIn) {
    script.PressMouse();
    EXPECT_EQ(StepAndSample(), (ButtonSample{true, true, false}));
    EXPECT_EQ(StepAndSample(), (ButtonSample{false, true, false}));
    EXPECT_EQ(StepAndSample(), (ButtonSample{false, true, false}));
    script.ReleaseMouse();
    EXPECT_EQ(StepAndSample(), (ButtonSample{false, false, true}));
    EXPECT_EQ(StepAndSample(), (ButtonSample{false, false, false}));
}

TEST_F(MouseInput, PressAndReleaseWithinOneFrameIsBothDownAndUp) {
    script.ClickMouse();
    // Both edges show, while held gives the state at the end of the frame, which is up.
    EXPECT_EQ(StepAndSample(), (ButtonSample{true, false, true}));
    EXPECT_EQ(StepAndSample(), (ButtonSample{false, false, false}));
}

TEST_F(MouseInput, ScriptedFramesPlayInOrderOnePerFrame) {
    script.SetMousePosition({10, 20}).PressMouse(1);
    script.NextFrame().SetMousePosition({30, 40});
    script.NextFrame().ReleaseMouse(1);
    // NextFrame was called twice and the frame filled before it counts too, hence 3.
    EXPECT_EQ(script.PendingFrames(), 3u);

    EXPECT_EQ(StepAndSample(1), (ButtonSample{true, true, false}));
    EXPECT_EQ(input.MousePosition(), (Vec2{10, 20}));
    EXPECT_EQ(StepAndSample(1), (ButtonSample{false, true, false}));
    EXPECT_EQ(input.MousePosition(), (Vec2{30, 40}));
    EXPECT_EQ(StepAndSample(1), (ButtonSample{false, false, true}));
    EXPECT_EQ(input.MousePosition(), (Vec2{30, 40}));  // a position stays until moved
    EXPECT_EQ(script.PendingFrames(), 0u);
    EXPECT_FALSE(input.GetMouseButton(0));  // the buttons are independent
}

TEST_F(MouseInput, ScrollLastsOneFrameAndFeedsTheScrollWheelAxis) {
    script.Scroll(2);
    w.Step();
    EXPECT_EQ(input.MouseScrollDelta(), (Vec2{0, 2}));
    // The axis is a tenth of the scroll delta: 2 notches give 0.2.
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse ScrollWheel"), 0.2f);
    w.Step();
    EXPECT_EQ(input.MouseScrollDelta(), (Vec2{0, 0}));
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse ScrollWheel"), 0.0f);
}

TEST_F(MouseInput, ButtonsOutsideTheRangeReadFalse) {
    script.PressMouse();
    w.Step();
    EXPECT_FALSE(input.GetMouseButtonDown(-1));
    // The count is one past the last valid index, so it reads false just as -1 does.
    EXPECT_FALSE(input.GetMouseButton(kMouseButtonCount));
    EXPECT_TRUE(input.GetMouseButton(MouseButton::Primary));
}

namespace {
/// A backend that reports only edges, as a device does when a click falls between two reads.
class EdgeOnlyBackend : public InputBackend {
public:
    // Sets both edges in the first poll and leaves held alone, so the click can be seen from the
    // edges only. Later polls report no edge.
    void Poll(InputFrame& f) override {
        f.pressed[0] = pressNext;
        f.released[0] = pressNext;
        pressNext = false;
    }
    bool pressNext = true;
};
}  // namespace

TEST_F(MouseInput, AClickBetweenTwoReadsIsNotLost) {
    input.SetBackend(std::make_unique<EdgeOnlyBackend>());
    EXPECT_EQ(StepAndSample(), (ButtonSample{true, false, true}));
    EXPECT_EQ(StepAndSample(), (ButtonSample{false, false, false}));
}

TEST_F(MouseInput, PrimaryPointerOnDesktopIsTheMouse) {
    // Drops any override left in place, so the platform is the one the test runs on.
    ClearPlatformOverride();
    script.SetMousePosition({5, 6}).PressMouse();
    w.Step();
    InputPointer p = input.PrimaryPointer();
    EXPECT_TRUE(p.present);
    EXPECT_TRUE(p.pressed);
    EXPECT_TRUE(p.held);
    EXPECT_FALSE(p.released);
    EXPECT_EQ(p.position, (Vec2{5, 6}));
    // -1 marks a pointer that does not come from a touch.
    EXPECT_EQ(p.touchId, -1);
    script.ReleaseMouse();
    w.Step();
    p = input.PrimaryPointer();
    EXPECT_TRUE(p.released);
    EXPECT_FALSE(p.held);
}
