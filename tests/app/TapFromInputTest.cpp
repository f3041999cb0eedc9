// The tap hook as the game wires it: the input module's primary pointer, blocked by the
// interface, cast through the main camera.
#include <gtest/gtest.h>

#include "app/EngineSetup.h"
#include "platform/core/Platform.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/physics/PhysicsProbe.h"
#include "platform/render/Camera.h"
#include "platform/ui/Ui.h"

using namespace engine;
using physics_test::PhysicsFixture;
using physics_test::Probe;
using Journal = std::vector<std::string>;

namespace {

// A camera 10 units behind a box at the origin: the screen centre (640, 360) looks at it.
class TapFromInput : public ::testing::Test, public PhysicsFixture {
protected:
    void SetUp() override {
        Camera::SetScreenSize({1280, 720});
        Object("camera", {0, 0, -10}).AddComponent<Camera>();
        Box("tower", {0, 0, 0}, {1, 1, 1}, false).AddComponent<Probe>();
        app::WireTapHook(world.engine);
    }
    void TearDown() override { ClearPlatformOverride(); }

    ScriptedInput& Script() { return Input::Of(world.engine).Scripted(); }

    /// An overlay image catching the pointer over the middle of the screen.
    void CoverTheCentreWithAnImage() {
        SceneObject& canvas = World().CreateObject("HUD");
        canvas.AddComponent<UiCanvas>().referenceResolution = {1280, 720};
        SceneObject& panel = World().CreateObject("Panel", &canvas.GetTransform());
        UiRect& r = panel.AddComponent<UiRect>();
        r.SetAnchors({0, 0}, {0, 0});
        r.pivot = {0, 0};
        r.position = {540, 260};
        r.size = {200, 200};
        panel.AddComponent<UiImage>();
    }
};

TEST_F(TapFromInput, AMouseClickOnAColliderTapsIt) {
    Script().SetMousePosition({640, 360}).PressMouse();
    Step();
    Script().ReleaseMouse();
    Step();
    EXPECT_EQ(Probe::Take(), (Journal{"tower:tap"}));

    Script().SetMousePosition({10, 10}).ClickMouse();  // nothing under the pointer
    Step();
    EXPECT_EQ(Probe::Take(), Journal{});
}

TEST_F(TapFromInput, OnAPhoneTheFirstTouchTaps) {
    OverridePlatform(PlatformKind::Android);
    Script().BeginTouch(3, {640, 360});
    Step();
    Script().EndTouch(3);
    Step();
    EXPECT_EQ(Probe::Take(), (Journal{"tower:tap"}));

    Script().BeginTouch(4, {640, 360});
    Step();
    Script().CancelTouch(4);  // taken away by the system: not a release
    Step(2);
    EXPECT_EQ(Probe::Take(), Journal{});
}

TEST_F(TapFromInput, AnInterfaceElementUnderThePointerBlocksTheTap) {
    CoverTheCentreWithAnImage();
    Script().SetMousePosition({640, 360}).ClickMouse();
    Step();
    EXPECT_EQ(Probe::Take(), Journal{});

    World().Find("HUD")->SetActive(false);
    Script().ClickMouse();
    Step();
    EXPECT_EQ(Probe::Take(), (Journal{"tower:tap"}));
}

}  // namespace
