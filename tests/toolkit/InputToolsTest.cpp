/*
 * Feeds scripted mouse, touch, wheel and axis input into a test world and checks what InputTools
 * makes of it on desktop and phone platforms. Each round scripts some input, steps the world so
 * that it becomes the current frame, and then reads the static InputTools functions. The platform
 * is chosen through a process-wide override, which has to be cleared after each test. Further
 * tests cover the cached camera and the conversions that go through it, and the neutral answers
 * given when no engine exists.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/render/Camera.h"
#include "support/TestWorld.h"
#include "toolkit/InputTools.h"

using namespace engine;
using DorvanTools::InputTools;
using testing_support::TestWorld;

namespace {

/// What InputTools reports for one frame.
struct Pointer {
    // Down and up hold only in the frame of the change, while held describes the state at the end
    // of the frame.
    bool down, held, up;
    Vec3 position;
    bool operator==(const Pointer&) const = default;
};

// Gives failed comparisons a readable text in place of raw bytes.
std::ostream& operator<<(std::ostream& os, const Pointer& p) {
    return os << "{down " << p.down << ", held " << p.held << ", up " << p.up << ", at (" << p.position.x
              << ", " << p.position.y << ", " << p.position.z << ")}";
}

// The calls must stand in the order of Pointer's fields, since the values are assigned by
// position.
Pointer Sample() {
    return {InputTools::GetMouseDown(), InputTools::GetMouseHolding(), InputTools::GetMouseUp(),
            InputTools::mousePosition()};
}

/// One scripted frame and what InputTools must read after it.
struct Frame {
    // Shown in the failure message, to tell which frame of a sequence went wrong.
    const char* what;
    std::function<void(ScriptedInput&)> script;
    Pointer expected;
};

class InputToolsTest : public ::testing::Test {
protected:
    InputToolsTest() { log.SetEcho(false); }
    // The override outlives the test object, so leaving it set would change the platform for later
    // tests.
    void TearDown() override { ClearPlatformOverride(); }

    // Input state carries over from one entry to the next: a button pressed in one frame stays
    // pressed until a later entry releases it. Entries can therefore not be reordered or removed
    // on their own.
    void PlayFrames(const std::vector<Frame>& frames) {
        for (const Frame& f : frames) {
            SCOPED_TRACE(f.what);
            f.script(script);
            w.Step();
            EXPECT_EQ(Sample(), f.expected);
        }
    }

    // With a 90 degree field of view, half the view height equals the distance from the camera.
    Camera& MakeCamera(const std::string& name, Vec3 position, bool isMain = false) {
        SceneObject& o = w.World().CreateObject(name);
        o.GetTransform().SetPosition(position);
        Camera& c = o.AddComponent<Camera>();
        c.fieldOfView = 90;
        c.isMain = isMain;
        return c;
    }

    // Must stay ahead of the two references below, which are initialised from it in the order of
    // declaration.
    TestWorld w;
    Input& input = Input::Of(w.engine);
    ScriptedInput& script = input.Scripted();
    LogCapture log;
};

// Stands for a frame in which no new input arrives, to show what persists and what fades.
void Nothing(ScriptedInput&) {}

}  // namespace

// --- the pointer ---------------------------------------------------------------------------

TEST_F(InputToolsTest, ThePrimaryMouseButtonIsThePointerOnTheDesktop) {
    // Fixes the platform, so that the result does not depend on the machine running the tests.
    OverridePlatform(PlatformKind::Desktop);
    // The press frame reports both down and held. A click that begins and ends within one frame
    // reports down and up but not held, because the button is already up when the frame is read.
    // The position stays after the release.
    PlayFrames({
        {"press",
         [](ScriptedInput& s) {
             s.SetMousePosition({100, 200}).PressMouse();
         },
         {true, true, false, {100, 200, 0}}},
        {"drag",
         [](ScriptedInput& s) {
             s.SetMousePosition({150, 250});
         },
         {false, true, false, {150, 250, 0}}},
        {"release", [](ScriptedInput& s) { s.ReleaseMouse(); }, {false, false, true, {150, 250, 0}}},
        {"idle", Nothing, {false, false, false, {150, 250, 0}}},
        {"other buttons do not count",
         [](ScriptedInput& s) { s.PressMouse(1).PressMouse(2); },
         {false, false, false, {150, 250, 0}}},
        {"a click within one frame",
         [](ScriptedInput& s) { s.ReleaseMouse(1).ReleaseMouse(2).ClickMouse(); },
         {true, false, true, {150, 250, 0}}},
    });
}

// Unlike a mouse, a touch has a position only while it exists: the lift frame still reports (40,
// 60), and the next one falls back to zero. The mouse position set at the start must not show
// through.
TEST_F(InputToolsTest, TheFirstTouchIsThePointerOnAPhone) {
    OverridePlatform(PlatformKind::Android);
    PlayFrames({
        {"no touch yet",
         [](ScriptedInput& s) {
             s.SetMousePosition({5, 5});
         },
         {false, false, false, {0, 0, 0}}},
        {"begins: down and held in the same frame",
         [](ScriptedInput& s) {
             s.BeginTouch(3, {10, 20});
         },
         {true, true, false, {10, 20, 0}}},
        {"stays", Nothing, {false, true, false, {10, 20, 0}}},
        {"moves",
         [](ScriptedInput& s) {
             s.MoveTouch(3, {40, 60});
         },
         {false, true, false, {40, 60, 0}}},
        {"lifts", [](ScriptedInput& s) { s.EndTouch(3); }, {false, false, true, {40, 60, 0}}},
        {"gone", Nothing, {false, false, false, {0, 0, 0}}},
    });
}

// There is no fallback to the mouse while no finger is down: buttons and position both stay at
// their neutral values.
TEST_F(InputToolsTest, APhoneWithoutATouchIgnoresTheMouse) {
    OverridePlatform(PlatformKind::IOS);
    PlayFrames({
        {"mouse pressed",
         [](ScriptedInput& s) {
             s.SetMousePosition({300, 400}).PressMouse();
         },
         {false, false, false, {0, 0, 0}}},
        {"mouse held", Nothing, {false, false, false, {0, 0, 0}}},
        {"mouse released", [](ScriptedInput& s) { s.ReleaseMouse(); }, {false, false, false, {0, 0, 0}}},
    });
}

// In the frame of the cancellation all three flags are false, yet the position is still reported.
// Code that waits for an up to end a drag will not get one here. A touch that first appears as
// cancelled never counts as a down either.
TEST_F(InputToolsTest, ACancelledTouchIsNeverAnUp) {
    OverridePlatform(PlatformKind::Android);
    PlayFrames({
        {"begins",
         [](ScriptedInput& s) {
             s.BeginTouch(0, {10, 10});
         },
         {true, true, false, {10, 10, 0}}},
        {"cancelled by the system",
         [](ScriptedInput& s) { s.CancelTouch(0); },
         {false, false, false, {10, 10, 0}}},
        {"gone", Nothing, {false, false, false, {0, 0, 0}}},
        {"begins and is cancelled at once",
         [](ScriptedInput& s) {
             s.SetTouch(1, {7, 8}, TouchPhase::Canceled);
         },
         {false, false, false, {7, 8, 0}}},
    });
}

// Fingers after the first cause neither a down nor an up. When the first one lifts, its up is
// reported although another finger remains. In the next frame that finger takes over as held at
// (50, 50) without a down, so held can begin without one.
TEST_F(InputToolsTest, OnlyTheFirstTouchDrivesThePointer) {
    OverridePlatform(PlatformKind::Android);
    PlayFrames({
        {"first finger",
         [](ScriptedInput& s) {
             s.BeginTouch(0, {10, 10});
         },
         {true, true, false, {10, 10, 0}}},
        {"second finger begins: no new down",
         [](ScriptedInput& s) {
             s.BeginTouch(1, {90, 90});
         },
         {false, true, false, {10, 10, 0}}},
        {"second finger lifts: no up",
         [](ScriptedInput& s) { s.EndTouch(1); },
         {false, true, false, {10, 10, 0}}},
        {"another second finger",
         [](ScriptedInput& s) {
             s.BeginTouch(2, {50, 50});
         },
         {false, true, false, {10, 10, 0}}},
        {"first finger lifts", [](ScriptedInput& s) { s.EndTouch(0); }, {false, false, true, {10, 10, 0}}},
        {"the remaining finger is now first", Nothing, {false, true, false, {50, 50, 0}}},
    });
}

TEST_F(InputToolsTest, ThePlatformIsAskedAnewOnEveryCall) {
    // Queues two frames ahead: NextFrame closes the first, and everything after it belongs to the
    // second. Step(2) then plays both.
    script.SetMousePosition({1, 2}).PressMouse().BeginTouch(0, {30, 40}).Scroll(1);
    script.NextFrame().MoveTouch(0, {35, 40}).BeginTouch(1, {80, 40});
    w.Step(2);
    // Both platforms are read without a step in between, so the same input is seen first as a
    // mouse and then as touches. The scroll belonged to the first frame and is over by now, hence
    // no zoom on the desktop, while the two touches make a pinch on the phone.
    OverridePlatform(PlatformKind::Desktop);
    EXPECT_EQ(Sample(), (Pointer{false, true, false, {1, 2, 0}}));
    EXPECT_FALSE(InputTools::IsZooming());
    OverridePlatform(PlatformKind::Android);
    EXPECT_EQ(Sample(), (Pointer{false, true, false, {35, 40, 0}}));
    EXPECT_TRUE(InputTools::IsZooming());
}

// Horizontal goes to x and vertical to y, with z left at 0. The platform override makes no
// difference here, unlike for the pointer.
TEST_F(InputToolsTest, AxisInputCarriesTheHorizontalAndVerticalAxes) {
    script.SetAxis("Horizontal", 0.5f).SetAxis("Vertical", -0.25f);
    w.Step();
    EXPECT_EQ(InputTools::axisInput(), (Vec3{0.5f, -0.25f, 0}));
    OverridePlatform(PlatformKind::Android);  // the same on a phone
    EXPECT_EQ(InputTools::axisInput(), (Vec3{0.5f, -0.25f, 0}));
    EXPECT_TRUE(log.Lines().empty());
}

// --- zoom ----------------------------------------------------------------------------------

namespace {
// Zoom amount and zooming flag are kept apart because they can disagree: two resting fingers count
// as zooming with an amount of 0, and three moving fingers give an amount without the flag.
struct ZoomFrame {
    const char* what;
    std::function<void(ScriptedInput&)> script;
    float zoom;
    bool zooming;
};
}  // namespace

// The amount is the previous distance minus the current one, divided by the screen width: from 200
// to 400 px gives (200 - 400) / 1000 = -0.2. Spreading the fingers is therefore negative. The flag
// needs exactly two touches.
TEST_F(InputToolsTest, APinchZoomsByTheChangeOfFingerDistanceOverTheScreenWidth) {
    OverridePlatform(PlatformKind::Android);
    script.SetScreenSize(1000, 500);
    // Positions build on the frames before. In the last one the first finger goes to (420, 270)
    // and the second rests at (670, 370), so the distance falls from 316.23 to 269.26 px and the
    // amount is about 0.047.
    const std::vector<ZoomFrame> frames = {
        {"one finger",
         [](ScriptedInput& s) {
             s.BeginTouch(0, {400, 250});
         },
         0, false},
        {"a second finger: no movement yet",
         [](ScriptedInput& s) {
             s.BeginTouch(1, {600, 250});
         },
         0, true},
        {"apart, 200 to 400 px",
         [](ScriptedInput& s) {
             s.MoveTouch(0, {300, 250}).MoveTouch(1, {700, 250});
         },
         -0.2f, true},
        {"together, 400 to 300 px",
         [](ScriptedInput& s) {
             s.MoveTouch(0, {350, 250}).MoveTouch(1, {650, 250});
         },
         0.1f, true},
        {"one finger moves, 300 to 316.23 px",
         [](ScriptedInput& s) {
             s.MoveTouch(1, {650, 350});
         },
         (300 - std::sqrt(300.0f * 300 + 100 * 100)) / 1000, true},
        {"both rest", Nothing, 0, true},
        {"both move the same way: no zoom",
         [](ScriptedInput& s) {
             s.MoveTouch(0, {370, 270}).MoveTouch(1, {670, 370});
         },
         0, true},
        {"a third finger: still zooms by the first two, but is no pinch",
         [](ScriptedInput& s) {
             s.BeginTouch(2, {10, 10}).MoveTouch(0, {420, 270});
         },
         (std::sqrt(300.0f * 300 + 100 * 100) - std::sqrt(250.0f * 250 + 100 * 100)) / 1000, false},
    };
    for (const ZoomFrame& f : frames) {
        SCOPED_TRACE(f.what);
        f.script(script);
        w.Step();
        EXPECT_NEAR(InputTools::GetZoom(), f.zoom, 1e-5f);
        EXPECT_EQ(InputTools::IsZooming(), f.zooming);
    }
}

TEST_F(InputToolsTest, AThreeFingerPinchZoomsByTheFirstTwoTouchesButIsNotZooming) {
    OverridePlatform(PlatformKind::Android);
    script.SetScreenSize(1000, 500);
    script.BeginTouch(0, {100, 100}).BeginTouch(1, {300, 100}).BeginTouch(2, {500, 100});
    // The first two fingers go from 200 to 300 px apart, which gives -0.1. The third moves much
    // further, so any influence of it on the amount would show.
    script.NextFrame().MoveTouch(0, {50, 100}).MoveTouch(1, {350, 100}).MoveTouch(2, {900, 100});
    w.Step(2);
    EXPECT_NEAR(InputTools::GetZoom(), (200.0f - 300.0f) / 1000, 1e-6f);
    EXPECT_FALSE(InputTools::IsZooming());
}

// One notch is worth 0.1 with the sign turned round, so scrolling away from the user is negative,
// just like spreading two fingers. The wheel counts only in its own frame, and only its vertical
// movement is used.
TEST_F(InputToolsTest, OnTheDesktopTheZoomIsTheNegatedScrollWheel) {
    OverridePlatform(PlatformKind::Desktop);
    const std::vector<ZoomFrame> frames = {
        {"nothing", Nothing, 0, false},
        {"one notch away from the user", [](ScriptedInput& s) { s.Scroll(1); }, -0.1f, true},
        {"the wheel rests", Nothing, 0, false},
        {"two notches towards the user", [](ScriptedInput& s) { s.Scroll(-2); }, 0.2f, true},
        {"a sideways scroll is no zoom", [](ScriptedInput& s) { s.Scroll(0, 3); }, 0, false},
        {"a pinch is no zoom on the desktop",
         [](ScriptedInput& s) {
             s.BeginTouch(0, {0, 0}).BeginTouch(1, {100, 0}).NextFrame().MoveTouch(1, {300, 0});
         },
         0, false},
    };
    for (const ZoomFrame& f : frames) {
        SCOPED_TRACE(f.what);
        f.script(script);
        w.Step();
        EXPECT_NEAR(InputTools::GetZoom(), f.zoom, 1e-6f);
        EXPECT_EQ(InputTools::IsZooming(), f.zooming);
    }
}

// The wheel is ignored altogether on a phone, so the amount is exactly 0 and needs no tolerance.
TEST_F(InputToolsTest, OnAPhoneTheScrollWheelIsNoZoom) {
    OverridePlatform(PlatformKind::Android);
    script.Scroll(5);
    w.Step();
    EXPECT_EQ(InputTools::GetZoom(), 0);
    EXPECT_FALSE(InputTools::IsZooming());
}

// --- camera --------------------------------------------------------------------------------

TEST_F(InputToolsTest, TheCameraIsCachedUntilItIsDestroyed) {
    EXPECT_EQ(InputTools::GetCamera(), nullptr);  // none yet: nothing is cached
    // This camera is not marked as main and is still found, as it is the only one there is.
    Camera& first = MakeCamera("first", {0, 0, 0});
    EXPECT_EQ(InputTools::GetCamera(), &first);
    // A camera that becomes the main one later does not replace the cached one, so code that
    // switches cameras while running keeps getting the old one.
    Camera& preferred = MakeCamera("preferred", {0, 0, 0}, true);
    EXPECT_EQ(InputTools::GetCamera(), &first);  // still cached, although no longer the main one
    w.World().Destroy(first.Owner());
    EXPECT_EQ(InputTools::GetCamera(), &first);  // destruction takes effect at the end of the frame
    // The step carries out the destruction. The next call notices that the cached camera is gone
    // and searches again.
    w.Step();
    EXPECT_EQ(InputTools::GetCamera(), &preferred);
}

TEST_F(InputToolsTest, AfterItsSceneIsUnloadedTheNextScenesMainCameraIsCached) {
    auto sceneWithCamera = [](const char* name) {
        // Each builder keeps only the pointer to the name, so the name has to outlive the
        // registration, as string literals do.
        return [name](Engine& e) { e.GetWorld().CreateObject(name).AddComponent<Camera>(); };
    };
    w.engine.GetScenes().Register("One", sceneWithCamera("camera one"));
    w.engine.GetScenes().Register("Two", sceneWithCamera("camera two"));
    ASSERT_TRUE(w.engine.GetScenes().LoadNow("One"));
    ASSERT_NE(InputTools::GetCamera(), nullptr);
    EXPECT_EQ(InputTools::GetCamera()->GetName(), "camera one");
    // Load only requests the change, which the following step carries out, whereas LoadNow above
    // takes effect at once. The cameras are created inside the builders, so they are told apart by
    // name.
    w.engine.GetScenes().Load("Two");
    w.Step();
    ASSERT_NE(InputTools::GetCamera(), nullptr);
    EXPECT_EQ(InputTools::GetCamera()->GetName(), "camera two");
}

TEST_F(InputToolsTest, ACameraCachedByAnEngineThatEndedIsNotUsed) {
    {
        // A second engine lives only within these braces, and the lookup caches its camera. Once
        // it has ended, the cache must not hand out that camera, although the fixture's engine was
        // alive all along.
        TestWorld other;
        other.World().CreateObject("elsewhere").AddComponent<Camera>();
        ASSERT_NE(InputTools::GetCamera(), nullptr);
    }
    Camera& here = MakeCamera("here", {0, 0, 0});
    EXPECT_EQ(InputTools::GetCamera(), &here);
}

// The z of a screen position is the distance in front of the camera. The middle of the screen at
// distance 10 is thus the world origin, with the camera standing at z = -10.
TEST_F(InputToolsTest, PositionsConvertThroughTheCachedCamera) {
    Camera::SetScreenSize({1280, 720});
    MakeCamera("camera", {0, 0, -10});  // looks along +z; at distance 10 the view is 20 high
    const Vec3 world = InputTools::GetWorldPosition({640, 360, 10});
    EXPECT_NEAR(world.x, 0, 1e-4f);
    EXPECT_NEAR(world.y, 0, 1e-4f);
    EXPECT_NEAR(world.z, 0, 1e-4f);
    // The top right corner lies half a view away from the middle: 10 up and 10 × 16 / 9 = 17.78 to
    // the right.
    const Vec3 corner = InputTools::GetWorldPosition({1280, 720, 10});
    EXPECT_NEAR(corner.x, 10 * 16.0f / 9, 1e-3f);
    EXPECT_NEAR(corner.y, 10, 1e-3f);
    // A height of 5 is half of the way from the middle to the top edge, so y is 360 + 0.5 × 360 =
    // 540. The returned z is the distance of 10 again.
    const Vec3 screen = InputTools::GetScreenPosition({0, 5, 0});
    EXPECT_NEAR(screen.x, 640, 1e-3f);
    EXPECT_NEAR(screen.y, 540, 1e-3f);
    EXPECT_NEAR(screen.z, 10, 1e-4f);

    // The pointer's position with a depth goes to the world and back.
    script.SetMousePosition({200, 100});
    // The scripted position can be read only after a step.
    w.Step();
    Vec3 pointer = InputTools::mousePosition();
    // The pointer reports z as 0. At that depth every screen point would fall on the camera
    // itself, and the way back could not recover the position.
    pointer.z = 25;
    const Vec3 back = InputTools::GetScreenPosition(InputTools::GetWorldPosition(pointer));
    EXPECT_NEAR(back.x, 200, 1e-3f);
    EXPECT_NEAR(back.y, 100, 1e-3f);
    EXPECT_NEAR(back.z, 25, 1e-3f);
    EXPECT_TRUE(log.Lines().empty());
}

// Both directions return zero when no camera is found, and each logs one error that names the
// function called.
TEST_F(InputToolsTest, ConvertingWithoutACameraLogsAnErrorAndGivesZero) {
    EXPECT_EQ(InputTools::GetWorldPosition({640, 360, 10}), Vec3::Zero());
    EXPECT_EQ(InputTools::GetScreenPosition({1, 2, 3}), Vec3::Zero());
    EXPECT_EQ(
        log.Count(LogLevel::Error,
                  "InputTools.GetWorldPosition: there is no main camera to convert through; (0, 0, 0) is "
                  "returned"),
        1);
    EXPECT_EQ(
        log.Count(LogLevel::Error,
                  "InputTools.GetScreenPosition: there is no main camera to convert through; (0, 0, 0) is "
                  "returned"),
        1);
}

// --- without an engine ---------------------------------------------------------------------

TEST(InputToolsWithoutAnEngine, ThePointerReadsAsAbsent) {
    // Any engine still alive would answer the calls below, so the test stops if there is one.
    ASSERT_EQ(Engine::TryGet(), nullptr);
    // Runs through the mouse and the touch reading, since both have to cope without an input
    // module to ask.
    for (PlatformKind platform : {PlatformKind::Desktop, PlatformKind::Android}) {
        SCOPED_TRACE(ToString(platform));
        OverridePlatform(platform);
        EXPECT_EQ(Sample(), (Pointer{false, false, false, {0, 0, 0}}));
        EXPECT_EQ(InputTools::axisInput(), Vec3::Zero());
        EXPECT_EQ(InputTools::GetZoom(), 0);
        EXPECT_FALSE(InputTools::IsZooming());
        EXPECT_EQ(InputTools::GetCamera(), nullptr);
    }
    // No fixture clears the override here, so the test has to do it itself.
    ClearPlatformOverride();
}
