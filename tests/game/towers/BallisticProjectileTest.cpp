/*
 * Fires shells along a curve set by a start, a control and an end point, and checks how the curve
 * is laid out, how fast it is run through and what happens at its end. The start and control point
 * are fixed at launch, while the end follows the target for as long as it exists. Each physics
 * step adds step time * speed / distance to bezierTime, and the shot ends once that reaches 1.
 * Most tests aim at a bare marker, so no collision cuts the flight short.
 */
#include <gtest/gtest.h>

#include "tests/game/towers/TowerWorld.h"

using namespace engine;
using towers_test::kStep;
using towers_test::TowerWorld;

namespace {

class BallisticFlight : public ::testing::Test {
protected:
    BallisticFlight() {
        hit = &w.Effect("Hit");
        shell = &w.ProjectileTemplate<game::BallisticProjectile>("Shell", 10, hit);
    }
    /// A target without a collider, so that only the curve's end ends the flight.
    SceneObject& Marker(Vec3 position) {
        SceneObject& m = w.World().CreateObject("Marker");
        m.GetTransform().SetPosition(position);
        return m;
    }
    // The cast is valid because the shell template carries a BallisticProjectile, and Fire returns
    // that component of the new shot.
    game::BallisticProjectile& Launch(Vec3 from, SceneObject& target) {
        return static_cast<game::BallisticProjectile&>(w.Fire(shell->Owner(), w.Barrel(from), &target));
    }

    TowerWorld w;
    SceneObject* hit = nullptr;
    game::BallisticProjectile* shell = nullptr;
};

struct ControlCase {
    bool autoHeight;
    float curveHeight;
    Vec3 from, to;
    Vec3 control;
};
class ControlPoint : public BallisticFlight, public ::testing::WithParamInterface<ControlCase> {};

}  // namespace

TEST_P(ControlPoint, IsFixedAtLaunchFromTheMidpoint) {
    const ControlCase& c = GetParam();
    // The heights are set on the template before Launch, because the shot takes its values from
    // there. One step is enough for the curve to be laid out.
    shell->autoCurveHeight = c.autoHeight;
    shell->curveHeight = c.curveHeight;
    game::BallisticProjectile& p = Launch(c.from, Marker(c.to));
    w.StepPhysics(1);
    EXPECT_EQ(p.startingPoint, c.from);
    EXPECT_EQ(p.targetPoint, c.to);
    EXPECT_NEAR(Vec3::Distance(p.controlPoint, c.control), 0.0f, 1e-5f);
}

// In the second case the launch distance is 10 (6 across, 8 deep), so the control point's height
// is 5 and not 4 + 5 = 9. The first case shows that a curveHeight of 7 has no say in automatic
// mode. In the third, the midpoint's height 0.5 plus 2 gives 2.5.
INSTANTIATE_TEST_SUITE_P(Heights, ControlPoint,
                         ::testing::Values(
                             // Automatic: half the launch distance, measured from world height 0.
                             ControlCase{true, 7, {0, 0, 0}, {10, 0, 0}, {5, 5, 0}},
                             ControlCase{true, 0, {0, 4, 0}, {6, 4, 8}, {3, 5, 4}},
                             // Manual: raised above the midpoint.
                             ControlCase{false, 2, {0, 1, 0}, {10, 0, 0}, {5, 2.5f, 0}},
                             ControlCase{false, 0, {0, 0, 0}, {0, 0, 4}, {0, 0, 2}}));

TEST_F(BallisticFlight, FlatCurveAtAStillTargetFollowsTheStraightLine) {
    SceneObject& target = Marker({8, 0, 6});  // 10 units away
    game::BallisticProjectile& p = Launch({0, 0, 0}, target);
    // Each step adds 0.02 * 10 / 10 = 0.02, so bezierTime is 0.8 after 40 steps and the shot still
    // exists when it is read.
    for (int i = 1; i <= 40; ++i) {
        w.StepPhysics(1);
        const float t = p.bezierTime;
        EXPECT_NEAR(t, i * kStep * 10 / 10, 1e-4f);
        const Vec3 pos = p.GetTransform().Position();
        // Points of the segment: (8, 0, 6) * s for some s.
        EXPECT_NEAR(pos.x * 6 - pos.z * 8, 0.0f, 1e-3f);
        EXPECT_NEAR(pos.y, 0.0f, 1e-5f);
    }
}

TEST_F(BallisticFlight, RateAdaptsToTheTargetsDistanceEveryStep) {
    SceneObject& target = Marker({10, 0, 0});
    game::BallisticProjectile& p = Launch({0, 0, 0}, target);
    w.StepPhysics(5);
    const float before = p.bezierTime;
    target.GetTransform().SetPosition({20, 0, 0});
    w.StepPhysics(1);
    // The distance runs from the launch point to the target, so it is now 20 and the step adds
    // 0.01 instead of 0.02. Measured from the shell, which has already moved on, it would be
    // shorter and the result would miss the tolerance.
    EXPECT_NEAR(p.bezierTime - before, kStep * 10 / 20, 1e-5f);
    // The end point follows the target; start and control point stay.
    EXPECT_EQ(p._lastKnownPos, (Vec3{20, 0, 0}));
    // The control point is not moved to the new midpoint at x = 10, so the rest of the curve is no
    // longer evenly spaced.
    EXPECT_EQ(p.controlPoint, (Vec3{5, 0, 0}));
    const float t = p.bezierTime;
    EXPECT_NEAR(Vec3::Distance(p.GetTransform().Position(),
                               game::BallisticProjectile::CurvePoint({0, 0, 0}, {5, 0, 0}, {20, 0, 0}, t)),
                0.0f, 1e-5f);
}

TEST_F(BallisticFlight, VanishedTargetFreezesTheEndAndTheShotEndsThereWithAreaDamage) {
    auto& area = shell->Owner().AddComponent<game::AreaEffectProjectile>();
    area.damageRadius = 1.5f;
    area.AODDamagePercent = 0.5f;
    game::EnemyStats& target = w.Enemy("Target", {10, 0, 0});
    // The bystander is about 1.41 units from the end point, just inside the radius of 1.5. It
    // takes half of the shot's damage of 10.
    game::EnemyStats& bystander = w.Enemy("Bystander", {11, 0, 1});
    game::BallisticProjectile& p = Launch({0, 6, 0}, target.Owner());
    Ref<SceneObject> shot = &p.Owner();
    w.StepPhysics(5);
    w.World().Destroy(target.Owner());
    w.StepPhysics(1);
    // Copied here because p is gone after the next steps and must not be read then.
    const Vec3 frozen = p._lastKnownPos;
    EXPECT_EQ(frozen, (Vec3{10, 0, 0}));
    // The path is about 11.7 units long, which takes some 59 steps; with the six already made, 70
    // more are ample.
    w.StepPhysics(70);
    EXPECT_FALSE(shot);
    EXPECT_FLOAT_EQ(TowerWorld::HealthOf(bystander), 100 - 10 * 0.5f);
    // The end's hit effect shows at the frozen end point.
    std::vector<SceneObject*> effects = w.Named("Hit-clone");
    // One effect comes from the hit at the curve's end, the other from the shot's destroy hook.
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0]->GetTransform().Position(), frozen);
}

TEST_F(BallisticFlight, DyingTargetIsStillFollowedToItsEnd) {
    SceneObject& target = Marker({10, 0, 0});
    auto& stats = target.AddComponent<game::EnemyStats>();
    stats.healthGuiPrefab = w.healthBar;
    // Only the flag is set and the object stays, so the curve goes on at its usual 0.02 per step.
    // A straight shot would hang still here.
    stats.isDead = true;
    game::BallisticProjectile& p = Launch({0, 0, 0}, target);
    w.StepPhysics(10);
    EXPECT_NEAR(p.bezierTime, 10 * kStep * 10 / 10, 1e-4f);
}

TEST_F(BallisticFlight, EveryStepPastTheEndInOneFrameRunsTheHitAgain) {
    // This test uses its own world for the longer frame, so its templates are made there and not
    // taken from the fixture.
    TowerWorld slow(3 * kStep);  // three physics steps per frame
    SceneObject& hitEffect = slow.Effect("Hit");
    SceneObject& blast = slow.Effect("Blast");
    auto& shellTemplate = slow.ProjectileTemplate<game::BallisticProjectile>("Shell", 300, &hitEffect);
    auto& area = shellTemplate.Owner().AddComponent<game::AreaEffectProjectile>();
    area.areaEffectParticle = &blast;
    SceneObject& target = slow.World().CreateObject("Marker");
    target.GetTransform().SetPosition({10, 1, 0});
    // 0.6 of the curve per step: 0.6, 1.2, 1.8 in the first frame.
    slow.Fire(shellTemplate.Owner(), slow.Barrel({0, 1, 0}), &target);
    const std::uint64_t steps = slow.Time().PhysicsStepCount();
    slow.Step();
    // The shell is removed only at the end of the frame. The second and third step both find the
    // curve past its end and each run the hit, hence two blasts.
    ASSERT_EQ(slow.Time().PhysicsStepCount() - steps, 3u);
    EXPECT_EQ(slow.Count("Shell-clone"), 0);
    EXPECT_EQ(slow.Count("Blast-clone"), 2);
    EXPECT_EQ(slow.Count("Hit-clone"), 2 + 1);  // two hits and the destroy hook's
}

TEST_F(BallisticFlight, HeadingTurnsTowardsTheHorizontalAtOneDegreePerSecond) {
    SceneObject& target = Marker({10, -10, 0});  // 45 degrees below: the start hook looks down
    game::BallisticProjectile& p = Launch({0, 0, 0}, target);
    p.hasBeenShot = false;  // stays in place; only the heading changes
    w.Step();
    const Quat level = Quat::LookRotation(Vec3::Right());
    const float first = Quat::Angle(p.GetTransform().Rotation(), level);
    // The turn is one degree per second, so a step of 0.02 s takes 0.02 degrees off the 45. Fifty
    // more steps take off one whole degree.
    EXPECT_NEAR(first, 45 - kStep, 0.01f);
    w.StepPhysics(50);  // one second
    EXPECT_NEAR(first - Quat::Angle(p.GetTransform().Rotation(), level), 50 * kStep, 0.01f);
}

TEST_F(BallisticFlight, TargetOnTheLaunchPointEndsTheCurveAtOnce) {
    // The distance that the rate is divided by is 0 here. The first step must still end the flight
    // normally, with the hit's effect and the destroy hook's.
    SceneObject& target = Marker({0, 0, 0});
    game::BallisticProjectile& p = Launch({0, 0, 0}, target);
    Ref<SceneObject> shot = &p.Owner();
    w.StepPhysics(1);
    EXPECT_FALSE(shot);
    EXPECT_EQ(w.Count("Hit-clone"), 2);
}
