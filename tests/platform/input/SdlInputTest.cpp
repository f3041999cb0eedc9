// The device backend's translation of SDL events, fed synthetic events (no window, no SDL_Init).
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/input/SdlInput.h"
#include "platform/ui/Ui.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

// Coordinates are window points with y running down, as SDL reports them. Passing
// SDL_TOUCH_MOUSEID as `which` marks the event as one SDL made from a touch.
SDL_Event MouseButton(bool down, Uint8 button, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
SDL_Event Wheel(float y, bool flipped = false) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = y;
    // The whole-number field drops fractions, so a wheel turn of 0.5 is 0 here and survives only
    // in preciseY.
    e.wheel.y = static_cast<Sint32>(y);
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return e;
}
SDL_Event Key(bool down, SDL_Scancode code, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}
// Finger positions are fractions of the window from 0 to 1, not points. The default device is an
// ordinary touch device; SDL_MOUSE_TOUCHID marks a touch made from the mouse.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
SDL_Event WindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

class SdlTranslation : public ::testing::Test {
protected:
    // One point equals one pixel here, so the expected positions in the tests follow from 800 x
    // 600 alone unless a test sets other metrics.
    SdlTranslation() { input.SetWindowMetrics(800, 600, 800, 600); }
    // Each call stands for one frame. The frame starts out empty, so whatever still shows as held
    // or touching in a later poll was remembered by the backend.
    InputFrame Poll() {
        InputFrame f;
        input.Poll(f);
        return f;
    }
    SdlInput input;
};

TEST_F(SdlTranslation, MousePositionsTurnIntoBottomLeftPixelCentres) {
    input.Handle(MouseMotion(0, 0));
    // Half a pixel is added to reach the centre and y is flipped: x = 0 + 0.5, y = 600 - 0 - 0.5 =
    // 599.5.
    EXPECT_EQ(Poll().mousePosition, (Vec2{0.5f, 599.5f}));
    input.Handle(MouseMotion(799, 599));
    EXPECT_EQ(Poll().mousePosition, (Vec2{799.5f, 0.5f}));

    // A high-density screen: 2 pixels per point.
    input.SetWindowMetrics(800, 600, 1600, 1200);
    input.Handle(MouseMotion(100, 50));
    const InputFrame f = Poll();
    // The centre is taken in points and then scaled by 2: x = (100 + 0.5) * 2 = 201, y = (600 - 50
    // - 0.5) * 2 = 1099.
    EXPECT_EQ(f.mousePosition, (Vec2{201, 1099}));
    EXPECT_EQ(f.screenWidth, 1600);
    EXPECT_EQ(f.screenHeight, 1200);
}

TEST_F(SdlTranslation, AClickBetweenTwoFramesIsStillAPressAndARelease) {
    input.Handle(MouseButton(true, SDL_BUTTON_LEFT, 10, 20));
    input.Handle(MouseButton(false, SDL_BUTTON_LEFT, 12, 20));
    InputFrame f = Poll();
    EXPECT_TRUE(f.pressed[0]);
    EXPECT_TRUE(f.released[0]);
    // Both edges are reported although the button is already up, so code that looks only at the
    // held state would miss such a click.
    EXPECT_FALSE(f.held[0]);
    // Button events carry a position too: with no motion event sent, the pointer is where the
    // release happened, at x = 12 and y = 600 - 20 - 0.5.
    EXPECT_EQ(f.mousePosition, (Vec2{12.5f, 579.5f}));
    f = Poll();
    EXPECT_FALSE(f.pressed[0]) << "edges last one frame";
    EXPECT_FALSE(f.released[0]);

    input.Handle(MouseButton(true, SDL_BUTTON_RIGHT, 0, 0));
    input.Handle(MouseButton(true, SDL_BUTTON_MIDDLE, 0, 0));
    input.Handle(MouseButton(true, SDL_BUTTON_X1, 0, 0));  // no such button in the engine
    f = Poll();
    // The engine's order is left, right, middle, which differs from SDL's numbering, where the
    // middle button comes before the right one.
    EXPECT_EQ(f.held, (std::array<bool, 3>{false, true, true}));
    EXPECT_EQ(Poll().held, (std::array<bool, 3>{false, true, true})) << "held until released";
}

TEST_F(SdlTranslation, MouseEventsMadeFromTouchesAreDropped) {
    input.Handle(MouseMotion(5, 5));
    input.Handle(MouseMotion(300, 300, SDL_TOUCH_MOUSEID));
    input.Handle(MouseButton(true, SDL_BUTTON_LEFT, 300, 300, SDL_TOUCH_MOUSEID));
    const InputFrame f = Poll();
    EXPECT_FALSE(f.pressed[0]);
    // The pointer stays where the real mouse left it. Taking the copied events as well would
    // report one finger both as a touch and as a click.
    EXPECT_EQ(f.mousePosition, (Vec2{5.5f, 594.5f}));

    input.Handle(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID));  // a touch made from the mouse
    EXPECT_TRUE(Poll().touches.empty());
}

TEST_F(SdlTranslation, TheWheelAddsUpNotchesWithTheNaturalFlipUndone) {
    input.Handle(Wheel(1));
    input.Handle(Wheel(0.5f));
    EXPECT_EQ(Poll().scroll, (Vec2{0, 1.5f}));
    // Scroll is an amount per frame, so polling empties the sum and a frame without wheel events
    // reads zero.
    EXPECT_EQ(Poll().scroll, (Vec2{0, 0}));
    input.Handle(Wheel(-2, true));
    // SDL marks a reversed wheel as flipped, and the sign is turned back, so -2 is reported as 2.
    EXPECT_EQ(Poll().scroll, (Vec2{0, 2}));
}

// A set of keys held down together and the axis values they should give.
struct AxisCase {
    std::vector<SDL_Scancode> held;
    float horizontal, vertical;
};

class SdlAxes : public ::testing::TestWithParam<AxisCase> {};

TEST_P(SdlAxes, ArrowsAndWasdDriveTheNamedAxes) {
    // This suite has its own fixture, so it makes its own backend; keys need no window metrics.
    SdlInput input;
    for (SDL_Scancode k : GetParam().held) input.Handle(Key(true, k));
    InputFrame f;
    input.Poll(f);
    EXPECT_EQ(f.horizontal, GetParam().horizontal);
    EXPECT_EQ(f.vertical, GetParam().vertical);
}

// Opposite keys cancel out, as A with the right arrow gives 0. Two keys for the same direction
// still give -1 and not -2, and a key outside the two groups moves neither axis.
INSTANTIATE_TEST_SUITE_P(Keys, SdlAxes,
                         ::testing::Values(AxisCase{{}, 0, 0}, AxisCase{{SDL_SCANCODE_LEFT}, -1, 0},
                                           AxisCase{{SDL_SCANCODE_D}, 1, 0},
                                           AxisCase{{SDL_SCANCODE_UP}, 0, 1},
                                           AxisCase{{SDL_SCANCODE_S}, 0, -1},
                                           AxisCase{{SDL_SCANCODE_A, SDL_SCANCODE_RIGHT}, 0, 0},
                                           AxisCase{{SDL_SCANCODE_W, SDL_SCANCODE_LEFT}, -1, 1},
                                           AxisCase{{SDL_SCANCODE_LEFT, SDL_SCANCODE_A}, -1, 0},
                                           AxisCase{{SDL_SCANCODE_SPACE}, 0, 0}));

TEST_F(SdlTranslation, KeysReleaseTheirAxisAndRepeatsChangeNothing) {
    input.Handle(Key(true, SDL_SCANCODE_RIGHT));
    input.Handle(Key(true, SDL_SCANCODE_RIGHT, true));
    EXPECT_EQ(Poll().horizontal, 1);
    input.Handle(Key(false, SDL_SCANCODE_RIGHT));
    // One release is enough after two key-down events, so the repeat was not counted as a second
    // press.
    EXPECT_EQ(Poll().horizontal, 0);
}

TEST_F(SdlTranslation, FingersGoThroughTheirPhasesWithSmallStableIds) {
    input.Handle(Finger(SDL_FINGERDOWN, 9001, 0.25f, 0.25f));
    input.Handle(Finger(SDL_FINGERDOWN, 9002, 0.5f, 0.5f));
    InputFrame f = Poll();
    ASSERT_EQ(f.touches.size(), 2u);
    EXPECT_EQ(f.touches[0].fingerId, 0);
    EXPECT_EQ(f.touches[0].phase, TouchPhase::Began);
    // Fractions scale straight to pixels with y flipped and no half-pixel shift: x = 0.25 * 800 =
    // 200, y = (1 - 0.25) * 600 = 450.
    EXPECT_EQ(f.touches[0].position, (Vec2{200, 450}));
    EXPECT_EQ(f.touches[1].fingerId, 1);

    input.Handle(Finger(SDL_FINGERMOTION, 9002, 0.75f, 0.5f));
    f = Poll();
    // A finger that sent no event since the last poll is still listed, so readers see it for as
    // long as it is down.
    EXPECT_EQ(f.touches[0].phase, TouchPhase::Stationary);
    EXPECT_EQ(f.touches[1].phase, TouchPhase::Moved);
    EXPECT_EQ(f.touches[1].position, (Vec2{600, 300}));

    input.Handle(Finger(SDL_FINGERUP, 9001, 0.375f, 0.25f));
    f = Poll();
    EXPECT_EQ(f.touches[0].phase, TouchPhase::Ended);
    // The lifting event's own position is used: 0.375 * 800 = 300.
    EXPECT_EQ(f.touches[0].position, (Vec2{300, 450}));
    EXPECT_EQ(f.touches[1].phase, TouchPhase::Stationary);
    f = Poll();
    ASSERT_EQ(f.touches.size(), 1u) << "an ended finger is gone the frame after";

    input.Handle(Finger(SDL_FINGERDOWN, 9003, 0.1f, 0.1f));
    f = Poll();
    ASSERT_EQ(f.touches.size(), 2u);
    // The new finger is listed after the older one though its id is lower, so a touch has to be
    // matched by id between frames and not by its place in the list.
    EXPECT_EQ(f.touches[1].fingerId, 0) << "the lowest free id again";
}

TEST_F(SdlTranslation, ATapBetweenTwoFramesBeginsInOneAndEndsInTheNext) {
    input.Handle(Finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f));
    input.Handle(Finger(SDL_FINGERUP, 5, 0.5f, 0.5f));
    InputFrame f = Poll();
    ASSERT_EQ(f.touches.size(), 1u);
    // One touch has a single phase per frame, so the end is held back until the next poll;
    // otherwise the beginning would be lost.
    EXPECT_EQ(f.touches[0].phase, TouchPhase::Began);
    f = Poll();
    ASSERT_EQ(f.touches.size(), 1u);
    EXPECT_EQ(f.touches[0].phase, TouchPhase::Ended);
    EXPECT_TRUE(Poll().touches.empty());

    // The same SDL finger id may come back while the old touch still waits to report its end.
    input.Handle(Finger(SDL_FINGERDOWN, 6, 0.1f, 0.1f));
    // This touch has ended but has not been reported yet, so the next finger-down must open a
    // second touch and not overwrite it.
    input.Handle(Finger(SDL_FINGERUP, 6, 0.1f, 0.1f));
    input.Handle(Finger(SDL_FINGERDOWN, 6, 0.9f, 0.9f));
    f = Poll();
    ASSERT_EQ(f.touches.size(), 2u);
    EXPECT_EQ(f.touches[0].phase, TouchPhase::Began);
    EXPECT_EQ(f.touches[1].phase, TouchPhase::Began);
    f = Poll();
    EXPECT_EQ(f.touches[0].phase, TouchPhase::Ended);
    // The end belongs to the first touch alone; the second shares its SDL id but is still down.
    EXPECT_EQ(f.touches[1].phase, TouchPhase::Stationary);
}

TEST_F(SdlTranslation, LosingTheFocusCancelsTouchesAndLetsGoOfButtonsAndKeys) {
    input.Handle(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
    input.Handle(MouseButton(true, SDL_BUTTON_LEFT, 1, 1));
    input.Handle(Key(true, SDL_SCANCODE_W));
    // This poll uses up the press and the touch's beginning, so what the next frame reports comes
    // from losing the focus.
    Poll();
    input.Handle(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    input.Handle(Finger(SDL_FINGERUP, 1, 0.5f, 0.5f));  // too late: already cancelled
    InputFrame f = Poll();
    ASSERT_EQ(f.touches.size(), 1u);
    EXPECT_EQ(f.touches[0].phase, TouchPhase::Canceled);
    // The forced release shows up as a normal edge, so code waiting for the button to come up is
    // not left hanging.
    EXPECT_TRUE(f.released[0]);
    EXPECT_FALSE(f.held[0]);
    EXPECT_EQ(f.vertical, 0);
    EXPECT_TRUE(Poll().touches.empty());
}

// Through the input module and the interface: an SDL click lands on a button.
TEST(SdlInputModule, AClickFromSdlReachesTheInterfacesButton) {
    testing_support::TestWorld w;
    auto backend = std::make_unique<SdlInput>();
    // Ownership moves to the input module below, so this plain pointer is kept for feeding events
    // and is valid only while that backend stays attached.
    SdlInput* sdl = backend.get();
    sdl->SetWindowMetrics(1280, 720, 1280, 720);
    Input::Of(w.engine).SetBackend(std::move(backend));

    SceneObject& canvas = w.World().CreateObject("HUD");
    // The reference resolution matches the window size, so one layout unit is one screen pixel.
    canvas.AddComponent<UiCanvas>().referenceResolution = {1280, 720};
    SceneObject& button = w.World().CreateObject("Button", &canvas.GetTransform());
    UiRect& r = button.AddComponent<UiRect>();
    // With anchors and pivot all at the bottom-left corner, the position is the button's own
    // bottom-left corner, so it covers x from 100 to 300 and y from 100 to 180.
    r.SetAnchors({0, 0}, {0, 0});
    r.pivot = {0, 0};
    r.position = {100, 100};  // from the bottom-left corner
    r.size = {200, 80};
    button.AddComponent<UiImage>();
    int clicks = 0;
    button.AddComponent<UiButton>().onClick.AddListener([&] { ++clicks; });

    // (150, 580) in window points, y down, is (150.5, 139.5) on screen: inside the button.
    sdl->Handle(MouseButton(true, SDL_BUTTON_LEFT, 150, 580));
    // Stepping here lets the interface see the press in one frame and the release in the next.
    w.Step();
    sdl->Handle(MouseButton(false, SDL_BUTTON_LEFT, 150, 580));
    w.Step();
    EXPECT_EQ(clicks, 1);

    sdl->Handle(MouseButton(true, SDL_BUTTON_LEFT, 150, 100));  // near the top: outside it
    sdl->Handle(MouseButton(false, SDL_BUTTON_LEFT, 150, 100));
    // The pointer's y is 720 - 100 - 0.5 = 619.5, far above the button's top edge at 180, so the
    // count stays at 1.
    w.Step();
    EXPECT_EQ(clicks, 1);
}

}  // namespace
