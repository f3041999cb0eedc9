/*
 * Checks collision shapes by distance: each case builds two colliders whose surfaces are a chosen
 * gap apart, and one physics step must journal a trigger hook for the gap of -0.01 and none for
 * 0.01. The parameterised test makes a new world per gap, runs the case's builder, turns the first
 * collider found into a trigger, steps, and reads the journal that the probe on object "a" shares
 * with the fixture. Builders therefore have to attach a probe and leave the trigger flag alone. A
 * separate test covers bounds that overlap while the shapes do not.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsProbe.h"

using namespace engine;
using physics_test::PhysicsFixture;
using physics_test::Probe;

namespace {

// Each case places a trigger and a second collider so that their surfaces are `gap` apart
// (negative: they interpenetrate by that much); overlap is expected exactly when gap <= 0.
struct ContactCase {
    // Becomes the last part of the test's name through the generator at the end of the suite, so
    // it has to be unique and made of letters, digits or underscores.
    const char* name;
    std::function<void(PhysicsFixture&, float gap)> build;
};

// The height counts both round caps: radius 0.5 and height 3 put the tips 1.5 from the middle,
// which the distances below rely on.
void AddCapsule(SceneObject& o, float radius, float height, CapsuleAxis axis) {
    auto& c = o.AddComponent<CapsuleCollider>();
    c.SetRadius(radius);
    c.SetHeight(height);
    c.SetAxis(axis);
}

class ContactDistance : public ::testing::TestWithParam<ContactCase> {};

TEST_P(ContactDistance, ShapesOverlapOnlyOnceTheyTouch) {
    // The two gaps bracket the contact point closely, so a shape that is wrong by more than 0.01
    // fails on one side or the other.
    for (float gap : {0.01f, -0.01f}) {
        // A fixture per gap gives an empty world and clears the shared journal, so the first gap
        // leaves nothing behind for the second.
        PhysicsFixture f;
        GetParam().build(f, gap);
        // Has to come after the builder, which creates the colliders as solid ones; two solid
        // colliders would report nothing at any gap.
        f.World().FindFirst<Collider>()->SetTrigger(true);
        f.Step();
        bool overlapping = !Probe::Take().empty();
        EXPECT_EQ(overlapping, gap < 0) << "gap " << gap;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ContactDistance,
    ::testing::Values(
        ContactCase{"SphereSphere",
                    [](PhysicsFixture& f, float g) {
                        f.Sphere("a", {0, 0, 0}, 0.5f, false).AddComponent<Probe>();
                        // Two radii of 0.5 make the centre distance at contact 1.0.
                        f.Sphere("b", {1.0f + g, 0, 0}, 0.5f, false);
                    }},
        ContactCase{"SphereBoxFace",
                    [](PhysicsFixture& f, float g) {
                        f.Box("a", {0, 0, 0}, {2, 2, 2}, false).AddComponent<Probe>();
                        // Half the box's height plus the radius: 1 + 0.5 = 1.5.
                        f.Sphere("b", {0, 1.5f + g, 0}, 0.5f, false);
                    }},
        ContactCase{"BoxBoxFaces",
                    [](PhysicsFixture& f, float g) {
                        f.Box("a", {0, 0, 0}, {2, 2, 2}, false).AddComponent<Probe>();
                        // Half sizes 1 and 0.5 add up to 1.5 along z.
                        f.Box("b", {0, 0, 1.5f + g}, {1, 1, 1}, false);
                    }},
        ContactCase{"ThinBoxes",
                    [](PhysicsFixture& f, float g) {
                        f.Box("a", {0, 0, 0}, {4, 0.05f, 4}, false).AddComponent<Probe>();
                        // Half thicknesses of 0.025 each touch at 0.05. The 0.04 edge rounding
                        // used further down would not fit inside such a box, so thin boxes need a
                        // case of their own.
                        f.Box("b", {0.5f, 0.05f + g, 0}, {1, 0.05f, 1}, false);
                    }},
        ContactCase{"CapsuleSideBox",
                    [](PhysicsFixture& f, float g) {
                        f.Box("a", {0, 0, 0}, {2, 2, 2}, false).AddComponent<Probe>();
                        // The capsule stands upright beside the box, so its radius and not its
                        // half height counts: 1 + 0.5.
                        AddCapsule(f.Object("b", {1.5f + g, 0, 0}), 0.5f, 2, CapsuleAxis::Y);
                    }},
        ContactCase{"CapsuleTipSphere",
                    [](PhysicsFixture& f, float g) {
                        AddCapsule(f.Object("a", {0, 0, 0}), 0.5f, 3, CapsuleAxis::X);
                        f.World().FindFirst<CapsuleCollider>()->Owner().AddComponent<Probe>();
                        // The capsule's tip is at 3 / 2 = 1.5 on x, and the sphere adds its own
                        // radius of 0.25.
                        f.Sphere("b", {1.5f + 0.25f + g, 0, 0}, 0.25f, false);
                    }},
        ContactCase{"CapsuleCapsuleCrossed",
                    [](PhysicsFixture& f, float g) {
                        AddCapsule(f.Object("a", {0, 0, 0}), 0.5f, 4, CapsuleAxis::Z);
                        f.World().FindFirst<CapsuleCollider>()->Owner().AddComponent<Probe>();
                        // The axes run along z and x and pass closest at the two middles, 1.0 + g
                        // apart, against radii that sum to 1.0.
                        AddCapsule(f.Object("b", {0, 1.0f + g, 0}), 0.5f, 4, CapsuleAxis::X);
                    }},
        ContactCase{"RotatedBoxFaceSphere",
                    [](PhysicsFixture& f, float g) {
                        SceneObject& box = f.Box("a", {0, 0, 0}, {2, 2, 4}, false);
                        box.GetTransform().SetRotation(Quat::Euler(0, 30, 0));
                        box.AddComponent<Probe>();
                        // The turned x axis is the normal of the box's side face, so moving the
                        // sphere along it changes the gap by exactly g.
                        Vec3 normal = Quat::Euler(0, 30, 0) * Vec3::Right();
                        f.Sphere("b", normal * (1.5f + g), 0.5f, false);
                    }},
        ContactCase{"RotatedBoxesFaceToFace",
                    [](PhysicsFixture& f, float g) {
                        Quat turn = Quat::Euler(20, 30, 10);
                        SceneObject& a = f.Box("a", {0, 0, 0}, {2, 2, 4}, false);
                        a.GetTransform().SetRotation(turn);
                        a.AddComponent<Probe>();
                        // The offset is given in the boxes' shared turned frame: x holds the half
                        // sizes 1 + 0.5 plus the gap, while 0.3 and 0.5 slide the small box along
                        // the face without leaving it.
                        SceneObject& b = f.Box("b", turn * Vec3{1.5f + g, 0.3f, 0.5f}, {1, 1, 1}, false);
                        b.GetTransform().SetRotation(turn);
                    }},
        ContactCase{"TiltedCapsuleEndOnBox",
                    [](PhysicsFixture& f, float g) {
                        f.Box("a", {0, 0, 0}, {4, 1, 4}, false).AddComponent<Probe>();
                        SceneObject& c = f.Object("b", {0, 0, 0});
                        AddCapsule(c, 0.25f, 2, CapsuleAxis::Y);
                        c.GetTransform().SetRotation(Quat::Euler(0, 0, 30));
                        // The lower cap's centre sits 0.25 + g above the top face.
                        Vec3 down = Quat::Euler(0, 0, 30) * Vec3::Down();
                        // The cap's centre lies 2 / 2 - 0.25 = 0.75 from the capsule's middle, so
                        // stepping back up the tilted axis by that much turns the wanted cap
                        // position into the object's position. The box's top is at 0.5.
                        c.GetTransform().SetPosition(Vec3{0.5f, 0.5f + 0.25f + g, 0} - down * 0.75f);
                    }},
        ContactCase{
            "CapsulePassingABoxEdge",
            [](PhysicsFixture& f, float g) {
                // A long capsule crossing the box's top edge at right angles to the
                // diagonal: its ends are far from the box, its middle is near the edge.
                f.Box("a", {0, 0, 0}, {2, 2, 2}, false).AddComponent<Probe>();
                SceneObject& c = f.Object("b", {0, 0, 0});
                AddCapsule(c, 0.25f, 8, CapsuleAxis::X);
                c.GetTransform().SetRotation(
                    Quat::FromToRotation(Vec3::Right(), Vec3{1, -1, 0}.Normalized()));
                const float margin = 0.04f;  // the box's rounded edge
                // Rounding by the margin is part of the expected shape. Along the diagonal the
                // core edge is at 1.358, so at g = 0.01 the capsule's axis is at 1.658; a sharp
                // edge at 1.414 plus the radius 0.25 would reach 1.664 and already overlap.
                Vec3 coreEdge{1 - margin, 1 - margin, 0};
                c.GetTransform().SetPosition(coreEdge + Vec3{1, 1, 0}.Normalized() * (0.25f + margin + g));
            }},
        ContactCase{"ScaledSphereScaledBox",
                    [](PhysicsFixture& f, float g) {
                        SceneObject& box = f.Box("a", {0, 0, 0}, {1, 1, 1}, false);
                        box.GetTransform().SetLocalScale({4, 1, 1});  // x from -2 to 2
                        box.AddComponent<Probe>();
                        SceneObject& ball = f.Sphere("b", {3 + g, 0, 0}, 0.5f, false);
                        // The radius is expected to follow the largest scale factor, 0.5 * 2 = 1,
                        // which with the box's end at 2 gives contact at 3.
                        ball.GetTransform().SetLocalScale({2, 0.5f, 1});  // radius 1
                    }},
        ContactCase{"OffsetCentreUnderScaledParent",
                    [](PhysicsFixture& f, float g) {
                        f.Sphere("a", {0, 0, 0}, 0.5f, false).AddComponent<Probe>();
                        SceneObject& parent = f.Object("parent", {0, 0, 0});
                        parent.GetTransform().SetLocalScale({2, 2, 2});
                        SceneObject& child = f.Sphere("b", {0, 0, 0}, 0.25f, false, &parent);  // radius 0.5
                        // The centre is in local units, so the parent's scale of 2 doubles it:
                        // (1.0 + g) / 2 becomes 1.0 + g, against radii of 0.5 + 0.5.
                        child.GetComponent<SphereCollider>()->SetCenter({0, 0, (1.0f + g) / 2});
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// The ball's bounds start at 0.9 on x and y, inside the box's 1.0, but its centre is 0.4 * sqrt(2)
// = 0.566 from the edge and its radius is 0.5. A test that stopped at the bounds would journal an
// enter here.
TEST(ContactDistanceBounds, OverlappingBoundsAloneAreNoOverlap) {
    PhysicsFixture f;
    f.Box("box", {0, 0, 0}, {2, 2, 2}, true).AddComponent<Probe>();
    // Off the box's corner: the bounds overlap, the shapes are 0.07 apart.
    f.Sphere("ball", {1.4f, 1.4f, 0}, 0.5f, false);
    f.Step();
    EXPECT_TRUE(Probe::Take().empty());
}

}  // namespace
