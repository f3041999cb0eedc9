// The tap hook as the game wires it reads the input module's pointer and ignores presses over
// the interface.
#include "app/EngineSetup.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiTestSupport.h"

using namespace ui_test;

namespace {
// Counts the taps that reach this object through the collider beside it.
class Tapped : public Component {
    ENGINE_COMPONENT(Tapped, Component)
public:
    int taps = 0;
    void OnTap() override { ++taps; }
};
ENGINE_DEFINE_TYPE(Tapped)

class TapThroughInput : public UiFixture {
protected:
    // The camera stands 10 units behind the box at the origin, so the centre of the 1280 by 720
    // screen, (640, 360), looks straight at it.
    TapThroughInput() {
        Camera::SetScreenSize({1280, 720});
        w.World().CreateObject("camera").AddComponent<Camera>().GetTransform().SetPosition({0, 0, -10});
        SceneObject& box = w.World().CreateObject("box");
        box.AddComponent<BoxCollider>();
        tapped = &box.AddComponent<Tapped>();
        app::WireTapHook(w.engine);
    }
    Tapped* tapped = nullptr;
};
}  // namespace

TEST_F(TapThroughInput, AMouseClickOnAColliderTapsItUnlessTheInterfaceIsInTheWay) {
    MouseClick({640, 360});
    EXPECT_EQ(tapped->taps, 1);
    // The panel spans x 600 to 700 and y 300 to 400, which covers the click at (640, 360); the
    // count therefore stays at 1.
    Image("panel", {600, 300}, {100, 100});
    MouseClick({640, 360});
    EXPECT_EQ(tapped->taps, 1);
}

TEST_F(TapThroughInput, ATouchTapsOnAPhone) {
    OverridePlatform(PlatformKind::Android);
    // Touch down and touch up fall in separate frames, so the hook sees a press followed by a
    // release.
    script.BeginTouch(0, {640, 360});
    w.Step();
    script.EndTouch(0);
    w.Step();
    EXPECT_EQ(tapped->taps, 1);
}
