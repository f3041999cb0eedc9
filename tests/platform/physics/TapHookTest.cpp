/*
 * Checks how pointer input becomes tap hooks. In each frame physics asks the pointer source for
 * position, press and release, turns the position into a ray through the supplied function, and
 * remembers the collider that was pressed. A release over the same collider taps the components on
 * its object. The fixture keeps the pointer state in a member that Frame sets before stepping, so
 * one call stands for one frame of input.
 */
#include <gtest/gtest.h>

#include "PhysicsProbe.h"
#include "platform/render/Camera.h"

using namespace engine;
using physics_test::PhysicsFixture;
using physics_test::Probe;
using Journal = std::vector<std::string>;

namespace {

// A camera 10 units behind the origin looking along +z; the screen centre (640, 360) looks
// at the "tower" box at the origin, the right edge region at the "slot" box.
class TapHook : public ::testing::Test, public PhysicsFixture {
protected:
    void SetUp() override {
        Camera::SetScreenSize({1280, 720});
        Object("camera", {0, 0, -10}).AddComponent<Camera>();
        SceneObject& tower = Box("tower", {0, 0, 0}, {1, 1, 1}, false);
        tower.AddComponent<Probe>();
        // A probe on a child without a collider, there to show that a tap does not travel down to
        // children.
        Object("towerChild", {0, 0, 0}, &tower).AddComponent<Probe>();
        Box("slot", {4, 0, 0}, {1, 1, 1}, false).AddComponent<Probe>();
        // The lambda reads the member each time it is asked, so changing the member is enough to
        // feed the next frame.
        Physics().SetPointerSource([this] { return pointer; });
        Physics().SetScreenRay([](Vec2 screen) -> std::optional<Ray> {
            if (const Camera* camera = Camera::Main()) return camera->ScreenPointRay(screen);
            // No ray means nothing can be pressed or tapped in that frame.
            return std::nullopt;
        });
    }
    // The flags mark the frame in which the button goes down or up; holding it is a frame with
    // both false.
    void Frame(Vec2 position, bool pressed, bool released) {
        pointer = {position, pressed, released};
        Step();
    }
    // Needs a main camera and an existing object of that name.
    Vec2 ScreenOf(const char* name) {
        Vec3 s = Camera::Main()->WorldToScreen(World().Find(name)->GetTransform().Position());
        return {s.x, s.y};
    }

    TapPointer pointer;
};

TEST_F(TapHook, APressAndReleaseOnTheSameColliderTapsThatObjectsComponents) {
    Vec2 tower = ScreenOf("tower");
    // The tower is straight ahead of the camera, so it appears at half of 1280.
    EXPECT_NEAR(tower.x, 640, 1e-3f);
    Frame(tower, true, false);
    Frame(tower, false, false);
    EXPECT_EQ(Probe::Take(), Journal{});
    Frame(tower, false, true);
    EXPECT_EQ(Probe::Take(), (Journal{"tower:tap"}));  // not its child
    Frame(tower, true, true);                          // both in one frame
    EXPECT_EQ(Probe::Take(), (Journal{"tower:tap"}));
}

TEST_F(TapHook, ReleasingElsewhereOrOverTheInterfaceIsNoTap) {
    Frame(ScreenOf("tower"), true, false);
    Frame(ScreenOf("slot"), false, true);
    Frame({5, 5}, true, false);  // nothing there
    // The press before this one landed on nothing, so the release has no collider to match even
    // though it is over the tower.
    Frame(ScreenOf("tower"), false, true);

    bool overInterface = true;
    // Captured by reference, so changing the variable below changes the answer without setting a
    // new function.
    Physics().SetPointerOverInterface([&] { return overInterface; });
    Frame(ScreenOf("slot"), true, true);
    Frame(ScreenOf("slot"), true, false);
    overInterface = false;
    Frame(ScreenOf("slot"), false, true);  // pressed over the interface: no press recorded
    EXPECT_EQ(Probe::Take(), Journal{});
    // Shows that the slot can be tapped once the interface is out of the way, so the empty journal
    // above was not caused by a missed ray.
    Frame(ScreenOf("slot"), true, true);
    EXPECT_EQ(Probe::Take(), (Journal{"slot:tap"}));
}

TEST_F(TapHook, SwitchedOffOrRemovedTargetsAreNotTapped) {
    SceneObject& tower = *World().Find("tower");
    // The collider stays on and is still hit; it is the component that must not hear the tap.
    tower.GetComponent<Probe>()->SetEnabled(false);
    Frame(ScreenOf("tower"), true, true);
    EXPECT_EQ(Probe::Take(), Journal{});

    tower.GetComponent<Probe>()->SetEnabled(true);
    Frame(ScreenOf("tower"), true, false);
    World().Destroy(tower);
    // Lets the end of the frame carry out the destruction, so the release comes after the pressed
    // collider is gone.
    Step();
    Frame(ScreenOf("slot"), false, true);  // the pressed collider is gone
    EXPECT_EQ(Probe::Take(), Journal{});
}

TEST_F(TapHook, WhenThereIsNoScreenRayThereAreNoTaps) {
    World().Find("camera")->SetActive(false);  // the ray above is none without a main camera
    // This point would tap the tower if the camera were active.
    Frame({640, 360}, true, true);
    EXPECT_EQ(Probe::Take(), Journal{});
}

TEST(TapHookUnwired, PhysicsWithoutAPointerOrARayTapsNothing) {
    PhysicsFixture f;
    Camera::SetScreenSize({1280, 720});
    f.Object("camera", {0, 0, -10}).AddComponent<Camera>();
    f.Box("tower", {0, 0, 0}, {1, 1, 1}, false).AddComponent<Probe>();
    // Press and release at the tower's place on screen, so the missing ray function is the one
    // thing that prevents the tap.
    f.Physics().SetPointerSource([] { return TapPointer{{640, 360}, true, true}; });
    f.Step();  // a pointer but no screen ray
    EXPECT_EQ(Probe::Take(), Journal{});
}

}  // namespace
