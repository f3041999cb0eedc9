/*
 * Steps a small physics world and compares the hook calls of overlapping colliders, in exact
 * order, with an expected journal. Probe components write entries such as "tile:enter:ball", the
 * listener first and the other collider's object last, into one journal shared by the probes.
 * Probe::Take returns that journal and empties it, so an expected list covers what happened since
 * the previous Take. Tests therefore take and discard the entries of their setup steps before the
 * action under test. Overlaps are found in Step, so a moved or newly made collider shows no effect
 * until the next one.
 */
#include <gtest/gtest.h>

#include "PhysicsProbe.h"

using namespace engine;
using physics_test::PhysicsFixture;
using physics_test::Probe;
using Journal = std::vector<std::string>;

namespace {

// Inheriting the fixture lets a test call Step, Box and Sphere directly. GoogleTest builds a new
// instance for each test, so no world is carried over between them.
class TriggerHooks : public ::testing::Test, public PhysicsFixture {};

TEST_F(TriggerHooks, EnterStayAndExitFollowTheOverlapStepByStep) {
    SceneObject& tile = Box("tile", {0, 0, 0}, {2, 2, 2}, true);
    tile.AddComponent<Probe>();
    SceneObject& ball = Sphere("ball", {5, 0, 0}, 0.5f, false);
    ball.AddComponent<Probe>();
    Step();
    EXPECT_EQ(Probe::Take(), Journal{});

    // The tile's face is at x = 1. At 1.2 the ball of radius 0.5 reaches back to 0.7 and overlaps;
    // at 1.6 it reaches 1.1 and is clear by 0.1.
    ball.GetTransform().SetPosition({1.2f, 0, 0});
    Step();
    EXPECT_EQ(Probe::Take(), (Journal{"tile:enter:ball", "ball:enter:tile"}));
    Step(2);
    EXPECT_EQ(Probe::Take(),
              (Journal{"tile:stay:ball", "ball:stay:tile", "tile:stay:ball", "ball:stay:tile"}));

    ball.GetTransform().SetPosition({1.6f, 0, 0});
    Step();
    EXPECT_EQ(Probe::Take(), (Journal{"tile:exit:ball", "ball:exit:tile"}));
    Step();
    EXPECT_EQ(Probe::Take(), Journal{});
}

// The two solid spheres overlap, but neither is a trigger. The sensor is a trigger inside the
// enemy's capsule, but both belong to the enemy's kinematic body, so that pair is silent too.
TEST_F(TriggerHooks, OnlyPairsWithATriggerReportAndCollidersOfOneBodyNeverDo) {
    Sphere("solidA", {0, 0, 0}, 1, false).AddComponent<Probe>();
    Sphere("solidB", {0.5f, 0, 0}, 1, false).AddComponent<Probe>();
    SceneObject& enemy = Object("enemy", {10, 0, 0});
    enemy.AddComponent<KinematicBody>();
    enemy.AddComponent<CapsuleCollider>();
    enemy.AddComponent<Probe>();
    Sphere("sensor", {10, 0, 0}, 0.3f, true, &enemy).AddComponent<Probe>();
    Step(2);
    EXPECT_EQ(Probe::Take(), Journal{});
}

// The enemy has a body and a probe but no collider of its own; what it hears comes through its
// child's sensor. The collider's own object is called before the body's object.
TEST_F(TriggerHooks, HooksAlsoReachTheObjectOfTheBodyTheColliderBelongsTo) {
    SceneObject& tile = Box("tile", {0, 0, 0}, {2, 2, 2}, true);
    tile.AddComponent<Probe>();
    SceneObject& enemy = Object("enemy", {10, 0, 0});
    enemy.AddComponent<KinematicBody>();
    enemy.AddComponent<Probe>();
    SceneObject& sensor = Sphere("sensor", {10, 0, 0}, 0.3f, true, &enemy);
    sensor.AddComponent<Probe>();
    // The first step runs while the sensor is still clear of the tile, so the body link can be
    // checked before the move causes any hook.
    Step();
    EXPECT_EQ(sensor.GetComponent<SphereCollider>()->Body(), enemy.GetComponent<KinematicBody>());

    enemy.GetComponent<KinematicBody>()->MoveTo({0, 0, 0});
    Step();
    EXPECT_EQ(Probe::Take(), (Journal{"tile:enter:sensor", "sensor:enter:tile", "enemy:enter:tile"}));
}

// The tile's probe is disabled, not its collider, so the pair is still detected and the ball still
// gets its enter.
TEST_F(TriggerHooks, ASwitchedOffComponentGetsNoHooks) {
    Box("tile", {0, 0, 0}, {2, 2, 2}, true).AddComponent<Probe>().SetEnabled(false);
    Sphere("ball", {0, 0, 0}, 0.5f, false).AddComponent<Probe>();
    Step();
    EXPECT_EQ(Probe::Take(), (Journal{"ball:enter:tile"}));
}

struct LeaveCase {
    const char* name;
    bool atEndOfFrame;  // destruction waits for the end of the frame; the rest is immediate
    std::function<void(World&, SceneObject& ball)> leave;
};

// TriggerHooks already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class LeavingWhileOverlapping : public TriggerHooks, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeavingWhileOverlapping, GivesTheOtherSideItsExitOnceWhenItHappens) {
    SceneObject& tile = Box("tile", {0, 0, 0}, {2, 2, 2}, true);
    tile.AddComponent<Probe>();
    // The holder exists so that the cases acting on the ball's parent have one to destroy or
    // deactivate.
    SceneObject& holder = Object("holder", {0, 0, 0});
    SceneObject& ball = Sphere("ball", {0, 0, 0}, 0.5f, false, &holder);
    ball.AddComponent<Probe>();
    Step(2);
    Probe::Take();

    GetParam().leave(World(), ball);
    if (GetParam().atEndOfFrame) {
        EXPECT_EQ(Probe::Take(), Journal{});
        Step();
        // The collider still takes part in this step, so both sides hear one more stay before the
        // frame's end removes it. The exit then reaches the tile alone, even when just the
        // collider is destroyed and the ball's probe survives.
        EXPECT_EQ(Probe::Take(), (Journal{"tile:stay:ball", "ball:stay:tile", "tile:exit:ball"}));
    } else {
        EXPECT_EQ(Probe::Take(), (Journal{"tile:exit:ball"}));
    }
    // Later steps must not report the same departure a second time.
    Step(2);
    EXPECT_EQ(Probe::Take(), Journal{});
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LeavingWhileOverlapping,
    ::testing::Values(
        LeaveCase{"DestroyObject", true, [](World& w, SceneObject& b) { w.Destroy(b); }},
        LeaveCase{"DestroyCollider", true,
                  [](World& w, SceneObject& b) { w.Destroy(*b.GetComponent<SphereCollider>()); }},
        LeaveCase{"DestroyParent", true,
                  [](World& w, SceneObject& b) { w.Destroy(b.GetTransform().Parent()->Owner()); }},
        LeaveCase{"SwitchColliderOff", false,
                  [](World&, SceneObject& b) { b.GetComponent<SphereCollider>()->SetEnabled(false); }},
        LeaveCase{"DeactivateObject", false, [](World&, SceneObject& b) { b.SetActive(false); }},
        LeaveCase{"DeactivateParent", false,
                  [](World&, SceneObject& b) { b.GetTransform().Parent()->Owner().SetActive(false); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TriggerHooks, AColliderSwitchedBackOnEntersAgainInTheNextStep) {
    Box("tile", {0, 0, 0}, {2, 2, 2}, true).AddComponent<Probe>();
    SceneObject& ball = Sphere("ball", {0, 0, 0}, 0.5f, false);
    Step();
    Probe::Take();
    auto* c = ball.GetComponent<SphereCollider>();
    // Switching off ends the overlap at once, and switching back on before the next step does not
    // cancel that exit. The pair then counts as new, so an enter follows instead of a stay.
    c->SetEnabled(false);
    c->SetEnabled(true);
    EXPECT_EQ(Probe::Take(), (Journal{"tile:exit:ball"}));
    Step();
    EXPECT_EQ(Probe::Take(), (Journal{"tile:enter:ball"}));
}

TEST_F(TriggerHooks, WithinAStepEntersComeFirstThenStaysThenExits) {
    // A gate that opens on stay and closes on exit ends the step closed when one of two
    // objects leaves, and the other's stay reopens it in the following step.
    SceneObject& gate = Box("gate", {0, 0, 0}, {4, 2, 2}, true);
    gate.AddComponent<Probe>();
    SceneObject& leaving = Sphere("leaving", {-1, 0, 0}, 0.5f, false);
    Sphere("staying", {1, 0, 0}, 0.5f, false);
    // The first step gives the enters and the second turns both pairs into stays, leaving one pair
    // to end and one to continue in the step under test.
    Step(2);
    Probe::Take();
    leaving.GetTransform().SetPosition({-5, 0, 0});
    Sphere("arriving", {0, 0, 0}, 0.5f, false);
    Step();
    EXPECT_EQ(Probe::Take(), (Journal{"gate:enter:arriving", "gate:stay:staying", "gate:exit:leaving"}));
}

TEST_F(TriggerHooks, HooksMaySwitchOffAndCreateCollidersWhileEventsAreHandedOut) {
    SceneObject& tile = Box("tile", {0, 0, 0}, {4, 2, 2}, true);
    auto& probe = tile.AddComponent<Probe>();
    SceneObject& first = Sphere("first", {-1, 0, 0}, 0.5f, false);
    SceneObject& second = Sphere("second", {0, 0, 0}, 0.5f, false);
    Sphere("third", {1, 0, 0}, 0.5f, false);
    (void)first;
    bool acted = false;
    probe.onEnter = [&](Collider& other) {
        // The hook runs again for "third", so the name check and the flag keep its actions to a
        // single run.
        if (acted || other.Owner().GetName() != "first") return;
        acted = true;
        second.GetComponent<SphereCollider>()->SetEnabled(false);  // its pending enter is dropped
        Sphere("late", {0.5f, 0, 0}, 0.5f, false);                 // joins in the next step
        World().Destroy(tile);                                     // still there until the frame ends
    };
    Step();
    // "second" was overlapping when the step detected its pairs, yet it gets neither an enter nor
    // an exit, while "third", later in the same hand-out, is still delivered.
    EXPECT_EQ(Probe::Take(), (Journal{"tile:enter:first", "tile:enter:third"}));
    Step();
    EXPECT_EQ(Probe::Take(), Journal{});  // the tile went at the end of the previous frame
}

TEST_F(TriggerHooks, AnExitWhoseSideLeftEarlierInTheHandOutReachesOnlyTheOtherSide) {
    // The leaving side's slot is taken again by a collider made in the same hook: the exit goes
    // to the gate alone, not to the leaving side and not to the slot's new collider.
    SceneObject& gate = Box("gate", {0, 0, 0}, {4, 2, 2}, true);
    auto& probe = gate.AddComponent<Probe>();
    SceneObject& leaving = Sphere("leaving", {-1, 0, 0}, 0.5f, false);
    leaving.AddComponent<Probe>();
    Step(2);
    Probe::Take();
    bool acted = false;
    probe.onEnter = [&](Collider&) {
        if (acted) return;
        acted = true;
        // Enters are handed out before exits, so this runs while the exit caused by the move to x
        // = -5 is still waiting. The gate must hear one exit, not one for the move and another for
        // the switch-off.
        leaving.GetComponent<SphereCollider>()->SetEnabled(false);
        Sphere("late", {1, 0, 0}, 0.5f, false).AddComponent<Probe>();
    };
    leaving.GetTransform().SetPosition({-5, 0, 0});
    Sphere("arriving", {0, 0, 0}, 0.5f, false);
    Step();
    EXPECT_EQ(Probe::Take(), (Journal{"gate:enter:arriving", "gate:exit:leaving"}));
    Step();
    EXPECT_EQ(Probe::Take(), (Journal{"gate:enter:late", "late:enter:gate", "gate:stay:arriving"}));
}

// Creates a trigger sphere from inside a physics hook. The flag limits it to one sphere, since the
// hook runs again in the following step.
class SpawnOnPhysics : public Component {
    ENGINE_COMPONENT(SpawnOnPhysics, Component)
public:
    void OnPhysics() override {
        if (spawned) return;
        spawned = true;
        SceneObject& o = Owner().GetWorld().CreateObject("spawned");
        o.AddComponent<SphereCollider>().SetTrigger(true);
        o.AddComponent<Probe>();
    }
    bool spawned = false;
};
ENGINE_DEFINE_TYPE(SpawnOnPhysics)

TEST_F(TriggerHooks, AColliderCreatedByAPhysicsHookJoinsInTheNextStepAfterItsStart) {
    // The tile is solid, so the pair is reported because the spawned sphere is a trigger.
    Box("tile", {0, 0, 0}, {2, 2, 2}, false);
    Object("spawner", {0, 0, 0}).AddComponent<SpawnOnPhysics>();
    Step();  // start hooks, then the physics hook creates the sensor: not detected in this step
    EXPECT_EQ(Probe::Take(), Journal{});
    Step();
    EXPECT_EQ(Probe::Take(), (Journal{"spawned:enter:tile"}));
}

TEST_F(TriggerHooks, TheWholeStepIsDeterministic) {
    auto run = [] {
        // The fixture is local to the lambda, so both runs start from a fresh world and a fresh
        // engine random generator. Taking the journal at the end keeps the first run's entries out
        // of the second.
        PhysicsFixture f;
        for (int i = 0; i < 6; ++i) {
            // Tiles 2 wide at a spacing of 2 form a strip from x = -1 to 11, so enemies starting
            // at 0 to 10.5 keep crossing borders as they drift by up to 0.5 a step.
            SceneObject& tile = f.Box("tile" + std::to_string(i), {i * 2.0f, 0, 0}, {2, 1, 2}, true);
            tile.AddComponent<Probe>();
        }
        std::vector<KinematicBody*> bodies;
        for (int i = 0; i < 8; ++i) {
            SceneObject& e = f.Object("enemy" + std::to_string(i), {i * 1.5f, 0, 0});
            bodies.push_back(&e.AddComponent<KinematicBody>());
            e.AddComponent<CapsuleCollider>().SetRadius(0.3f);
            e.AddComponent<Probe>();
        }
        Random& random = f.world.engine.GetRandom();
        for (int step = 0; step < 40; ++step) {
            for (KinematicBody* b : bodies) b->MoveTo(b->Position() + Vec3{random.Range(-0.5f, 0.5f), 0, 0});
            f.Step();
        }
        return Probe::Take();
    };
    Journal first = run();
    // Two empty journals would also be equal, so the run must first prove that it produced plenty
    // of events.
    EXPECT_GT(first.size(), 100u);
    EXPECT_EQ(run(), first);
}

}  // namespace

namespace {

// The collider settings differ from one another and are compared exactly, since cloning copies
// them without arithmetic.
TEST_F(TriggerHooks, ClonesCarryTheCollidersRegisteredFieldsAndTakePart) {
    SceneObject& t = World().CreateTemplate("enemy");
    t.AddComponent<KinematicBody>();
    auto& capsule = t.AddComponent<CapsuleCollider>();
    capsule.SetRadius(0.25f);
    capsule.SetHeight(3);
    capsule.SetAxis(CapsuleAxis::Z);
    capsule.SetCenter({0, 1, 0});
    SceneObject& sensor = World().CreateObject("sensor", &t.GetTransform());
    auto& sphere = sensor.AddComponent<SphereCollider>();
    sphere.SetRadius(0.75f);
    sphere.SetTrigger(true);
    sensor.AddComponent<Probe>();
    EXPECT_FALSE(sphere.IsRegistered());  // templates never take part

    Box("tile", {10, 0, 0}, {2, 2, 2}, true);
    SceneObject& clone = World().Clone(t, Vec3{10, 0, 0}, Quat::Identity());
    auto* c = clone.GetComponent<CapsuleCollider>();
    EXPECT_EQ(c->Radius(), 0.25f);
    EXPECT_EQ(c->Height(), 3);
    EXPECT_EQ(c->Axis(), CapsuleAxis::Z);
    EXPECT_EQ(c->Center(), (Vec3{0, 1, 0}));
    auto* s = clone.GetTransform().GetChild(0)->Owner().GetComponent<SphereCollider>();
    EXPECT_TRUE(s->IsTrigger());
    EXPECT_EQ(s->Radius(), 0.75f);
    EXPECT_TRUE(s->IsRegistered());
    Step();
    // The sensor's body must be the clone's own, not the template's. The clone's capsule also
    // reaches into the tile, from y = 0.75 to 1.25 against a top face at 1, but no probe sits on
    // the clone's root, so the sensor's enter is the sole entry.
    EXPECT_EQ(s->Body(), clone.GetComponent<KinematicBody>());
    EXPECT_EQ(Probe::Take(), (Journal{"sensor:enter:tile"}));
}

}  // namespace
