/*
 * Checks that moves and turns requested from a KinematicBody wait for a physics step, take effect
 * there before overlaps are looked for, and carry the colliders below the body along. Each test
 * builds a small scene through the shared fixture, requests or makes a change, calls Step and then
 * compares transforms, the body a collider belongs to, or the hooks a Probe wrote down. Probe
 * entries pile up until Take is called, so each Take covers the steps since the previous one. The
 * last test reads no hooks and finds its collider with sphere queries instead.
 */
#include <gtest/gtest.h>

#include <functional>

#include "PhysicsProbe.h"
#include "support/VectorExpect.h"

using namespace engine;
using physics_test::PhysicsFixture;
using physics_test::Probe;
using Journal = std::vector<std::string>;

namespace {

// Requests moves from its physics hook, as a walking enemy does.
class Walker : public Component {
    ENGINE_COMPONENT(Walker, Component)
public:
    Vec3 step{1, 0, 0};
    void OnPhysics() override {
        auto* body = GetComponent<KinematicBody>();
        body->MoveTo(body->Position() + step * 0.5f);  // replaced by the next line
        // Position() must give where the body is now, not the pending target: the overlap test
        // below expects 1, 2 and 3 after three steps, while building on the pending half step
        // would advance 1.5 each time.
        body->MoveTo(body->Position() + step);
    }
};
ENGINE_DEFINE_TYPE(Walker)

class KinematicBodies : public ::testing::Test, public PhysicsFixture {};

TEST_F(KinematicBodies, RequestsAreCarriedOutInTheComingPhysicsStepAndTheLastOneWins) {
    SceneObject& o = Object("body", {0, 0, 0});
    auto& body = o.AddComponent<KinematicBody>();
    body.MoveTo({1, 0, 0});
    body.MoveTo({2, 0, 0});
    body.RotateTo(Quat::Euler(0, 90, 0));
    EXPECT_VEC3_NEAR(o.GetTransform().Position(), (engine::Vec3{0, 0, 0}), 1e-4f);
    EXPECT_TRUE(body.PendingPosition());

    world.Time().SetTimeScale(0);  // no physics step this frame: the requests wait
    Step();
    EXPECT_VEC3_NEAR(o.GetTransform().Position(), (engine::Vec3{0, 0, 0}), 1e-4f);
    world.Time().SetTimeScale(1);
    Step();
    // The later target replaces the earlier one: 2, neither 1 nor the sum 3.
    EXPECT_VEC3_NEAR(o.GetTransform().Position(), (engine::Vec3{2, 0, 0}), 1e-4f);
    EXPECT_NEAR(Quat::Angle(o.GetTransform().Rotation(), Quat::Euler(0, 90, 0)), 0, 1e-3f);
    EXPECT_FALSE(body.PendingPosition());
    EXPECT_FALSE(body.PendingRotation());

    body.RotateTo(Quat::Euler(0, 0, 0));  // a rotation alone leaves the position
    Step();
    EXPECT_VEC3_NEAR(o.GetTransform().Position(), (engine::Vec3{2, 0, 0}), 1e-4f);
}

// The tile spans x 2.5 to 3.5 and the sensor has radius 0.2. At 2 the sensor reaches only 2.2, so
// the journal stays empty; at 3 it is inside. An enter in that third step means the overlap search
// ran after the hook's request was carried out; searching first would report it a step late.
TEST_F(KinematicBodies, MovesFromPhysicsHooksAreSeenByTheSameStepsOverlaps) {
    Box("tile", {3, 0, 0}, {1, 1, 1}, true).AddComponent<Probe>();
    SceneObject& enemy = Object("enemy", {0, 0, 0});
    enemy.AddComponent<KinematicBody>();
    enemy.AddComponent<Walker>();
    Sphere("sensor", {0, 0, 0}, 0.2f, true, &enemy);
    Step();  // walker starts and moves to 1
    Step();  // to 2
    EXPECT_EQ(Probe::Take(), Journal{});
    Step();  // to 3: inside the tile in this very step
    EXPECT_VEC3_NEAR(enemy.GetTransform().Position(), (engine::Vec3{3, 0, 0}), 1e-4f);
    EXPECT_EQ(Probe::Take(), (Journal{"tile:enter:sensor"}));
}

TEST_F(KinematicBodies, SwitchedOffBodiesDropTheirRequests) {
    SceneObject& o = Object("body", {0, 0, 0});
    auto& body = o.AddComponent<KinematicBody>();
    body.MoveTo({1, 0, 0});
    body.SetEnabled(false);
    // A request made while the body is off is refused rather than stored, and switching the body
    // on again does not revive the earlier one.
    body.MoveTo({5, 0, 0});
    EXPECT_FALSE(body.PendingPosition());
    body.SetEnabled(true);
    Step();
    EXPECT_VEC3_NEAR(o.GetTransform().Position(), (engine::Vec3{0, 0, 0}), 1e-4f);
}

TEST_F(KinematicBodies, AColliderBelongsToTheNearestEnabledBodyAtOrAboveIt) {
    SceneObject& outer = Object("outer", {0, 0, 0});
    auto& outerBody = outer.AddComponent<KinematicBody>();
    SceneObject& middle = Object("middle", {0, 0, 0}, &outer);
    SceneObject& inner = Object("inner", {0, 0, 0}, &middle);
    auto& innerBody = inner.AddComponent<KinematicBody>();
    auto& onOuter = outer.AddComponent<SphereCollider>();
    auto& onMiddle = middle.AddComponent<SphereCollider>();
    auto& onInner = Object("leaf", {0, 0, 0}, &inner).AddComponent<SphereCollider>();
    Step();
    EXPECT_EQ(onOuter.Body(), &outerBody);
    EXPECT_EQ(onMiddle.Body(), &outerBody);
    EXPECT_EQ(onInner.Body(), &innerBody);

    // With the inner body off, the search for the leaf's body passes over it and goes on up to the
    // outer one.
    innerBody.SetEnabled(false);
    Step();
    EXPECT_EQ(onInner.Body(), &outerBody);

    onInner.Owner().GetTransform().SetParent(nullptr);
    Step();
    EXPECT_EQ(onInner.Body(), nullptr);
}

// The sensor is a trigger at the same centre as the enemy's own collider, so they overlap from the
// start; only the shared body keeps them silent. Switching it off leaves both without a body, and
// the next step reports the overlap as new.
TEST_F(KinematicBodies, CollidersThatStopSharingABodyStartToReportEachOther) {
    SceneObject& enemy = Object("enemy", {0, 0, 0});
    auto& body = enemy.AddComponent<KinematicBody>();
    enemy.AddComponent<SphereCollider>();
    Sphere("sensor", {0, 0, 0}, 0.2f, true, &enemy).AddComponent<Probe>();
    Step();
    EXPECT_EQ(Probe::Take(), Journal{});
    body.SetEnabled(false);
    Step();
    EXPECT_EQ(Probe::Take(), (Journal{"sensor:enter:enemy"}));
}

TEST_F(KinematicBodies, CollidersFollowTheirObjectsWhereverTheyAreMoved) {
    Box("tile", {10, 0, 0}, {1, 1, 1}, true).AddComponent<Probe>();
    SceneObject& parent = Object("parent", {0, 0, 0});
    Sphere("ball", {0, 0, 0}, 0.2f, false, &parent);
    Step();
    parent.GetTransform().SetPosition({10, 0, 0});  // a static collider moved by hand
    Step();
    EXPECT_EQ(Probe::Take(), (Journal{"tile:enter:ball"}));
    // The scale shrinks both offset and radius: the centre lands at 10 + 8 * 0.1 = 10.8 with
    // radius 0.02, clear of the tile's face at 10.5.
    parent.GetTransform().SetLocalScale({0.1f, 0.1f, 0.1f});
    World().Find("ball")->GetComponent<SphereCollider>()->SetCenter({8, 0, 0});  // now 0.8 away
    Step();
    EXPECT_EQ(Probe::Take(), (Journal{"tile:exit:ball"}));
}

TEST_F(KinematicBodies, AnOffCentreColliderFollowsEveryMoveTurnAndRescaleOfItsObjectOrAbove) {
    // The ball sits 2 units along its object's x axis, on a child of the body; after each change
    // and a step, a small query finds it where its object's world transform puts its centre, and
    // no longer where it was.
    SceneObject& carrier = Object("carrier", {0, 0, 0});
    auto& body = carrier.AddComponent<KinematicBody>();
    SceneObject& arm = Object("arm", {0, 0, 0}, &carrier);
    auto& ball = arm.AddComponent<SphereCollider>();
    ball.SetRadius(0.1f);
    ball.SetCenter({2, 0, 0});
    auto writeCentreField = [&ball](Vec3 centre) {  // as an animation writes it: no setter
        const TypeInfo& type = ball.Type();
        // Address needs a pointer to the part of the object whose type declares the field, so the
        // collider is first cast to that owning type.
        void* owner = type.FieldOwner("center")->Cast(static_cast<engine::Object*>(&ball));
        const float values[3] = {centre.x, centre.y, centre.z};
        type.FindField("center")->Type().SetFloats(type.FindField("center")->Address(owner), values);
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        Vec3 centre;
    };
    // The changes add up: each expected centre builds on all the cases before it, so reordering or
    // removing one alters those that follow.
    const Case cases[] = {
        {"the body moved",
         [&] {
             body.MoveTo({1, 0, 0});
         },
         {3, 0, 0}},
        {"the body turned", [&] { body.RotateTo(Quat::Euler(0, 90, 0)); }, {1, 0, -2}},
        {"the arm rescaled",
         [&] {
             arm.GetTransform().SetLocalScale({2, 2, 2});
         },
         {1, 0, -4}},
        {"the arm moved by hand",
         [&] {
             arm.GetTransform().SetLocalPosition({0, 1, 0});
         },
         {1, 1, -4}},
        {"the body moved again",
         [&] {
             body.MoveTo({5, 0, 0});
         },
         {5, 1, -4}},
        {"the centre set",
         [&] {
             // The arm's scale of 2 makes this offset {0, 0, 2}, the quarter turn about y takes it
             // to {2, 0, 0}, and adding the arm's place {5, 1, 0} gives {7, 1, 0}.
             ball.SetCenter({0, 0, 1});
         },
         {7, 1, 0}},
        {"the centre written and the body moved",
         [&] {
             writeCentreField({1, 0, 0});
             body.MoveTo({0, 0, 0});
         },
         {0, 1, -2}},
        {"the body turned back and rescaled",
         [&] {
             body.RotateTo(Quat::Identity());
             // The carrier's scale also halves the arm's height of 1 to 0.5, and 0.5 * 2 brings
             // the ball's total scale to 1.
             carrier.GetTransform().SetLocalScale({0.5f, 0.5f, 0.5f});
         },
         {1, 0.5f, 0}},
    };
    Vec3 before{2, 0, 0};
    Step();
    for (const Case& c : cases) {
        c.change();
        Step();
        std::vector<Collider*> found;
        Physics().OverlapSphere(c.centre, 0.05f, found);
        EXPECT_EQ(found, std::vector<Collider*>{&ball}) << c.what;
        // Successive centres are at least 1 apart, more than the ball's largest radius 0.2 plus
        // the query's 0.05, so a hit here means a stale position. The vector still holds the ball
        // from the query above, so the call must also clear it.
        Physics().OverlapSphere(before, 0.05f, found);
        EXPECT_TRUE(found.empty()) << c.what;
        before = c.centre;
    }
}

}  // namespace
