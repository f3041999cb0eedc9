/*
 * Checks when an attack turret fires, from which barrel, and what each shot passes on to the
 * projectile, the muzzle flashes, the animator and the sound. The fixture owns a small world and a
 * motionless projectile template; a test adds a turret and usually an enemy within its range of
 * 10, then runs physics steps and looks at the clones named "Still-clone". Turret settings have to
 * be in place before the first step with a target, because a new turret can fire in that very
 * step. Barrel order and reload intervals run as parameterized cases on top of the same fixture.
 */
#include <gtest/gtest.h>

#include "platform/anim/Anim.h"
#include "platform/audio/Audio.h"
#include "platform/render/Camera.h"
#include "tests/game/towers/TowerWorld.h"

using namespace engine;
using towers_test::kStep;
using towers_test::TowerWorld;

namespace {

class TurretFiring : public ::testing::Test {
protected:
    TurretFiring() {
        // Projectiles that stay where they were fired keep the tests about the turret.
        still = &w.World().CreateTemplate("Still");
        still->AddComponent<game::BaseProjectile>();
    }
    /// Runs `steps` physics steps and tells after which of them a new projectile appeared.
    std::vector<int> ShotSteps(int steps) {
        // Clones are counted after each step and a step is noted when the count has grown, so
        // projectiles must not vanish meanwhile, and two shots in one step would be noted once.
        // Projectiles present before the call are not counted. A reload time of 0.03 s gives 1, 3,
        // 5 and so on.
        std::vector<int> shots;
        int before = w.Count("Still-clone");
        for (int i = 1; i <= steps; ++i) {
            w.StepPhysics(1);
            const int now = w.Count("Still-clone");
            if (now > before) shots.push_back(i);
            before = now;
        }
        return shots;
    }

    TowerWorld w;
    // Owned by the world in w, so the pointer is good for the life of the fixture.
    SceneObject* still = nullptr;
};

struct BarrelCase {
    int barrels;
    // The expected barrel index after each successive shot; its length sets how many steps the
    // test runs.
    std::vector<int> order;
};
// TurretFiring already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class BarrelOrder : public TurretFiring, public ::testing::WithParamInterface<BarrelCase> {};

struct ReloadCase {
    float reloadTime;
    int interval;  // physics steps between shots
};
class ReloadSteps : public TurretFiring, public ::testing::WithParamInterface<ReloadCase> {};

}  // namespace

TEST_P(BarrelOrder, IndexMovesOnBeforeEachShot) {
    const BarrelCase& c = GetParam();
    game::AttackTurret& turret = w.Turret("Turret", {0, 0, 0}, still, c.barrels);
    turret.reloadTime = 0;  // a shot every step
    w.Enemy("E", {0, 0, 4});
    // The index starts at 0 and advances before the shot, so three barrels fire in the order 1, 2,
    // 0, and a lone barrel wraps back to 0 each time.
    for (int expected : c.order) {
        w.StepPhysics(1);
        EXPECT_EQ(turret.CurrentBarrelIndex(), expected);
        // The newest projectile started at that barrel (detached since, in its world place).
        std::vector<SceneObject*> shots = w.Named("Still-clone");
        ASSERT_FALSE(shots.empty());
        const Vec3 barrel = turret.barrels[static_cast<std::size_t>(expected)]->GetTransform().Position();
        // The exact comparison holds because the template has no offset of its own and the
        // projectile does not move after the shot.
        EXPECT_EQ(shots.back()->GetTransform().Position(), barrel);
    }
}

INSTANTIATE_TEST_SUITE_P(Barrels, BarrelOrder,
                         ::testing::Values(BarrelCase{1, {0, 0, 0}}, BarrelCase{2, {1, 0, 1, 0}},
                                           BarrelCase{3, {1, 2, 0, 1, 2}}));

// A shot sets the countdown to the reload time, and each later step takes off 0.02 s. With 0.05 s
// it goes 0.05, 0.03, 0.01 and runs out in the third step, so the interval is 3. A reload time of
// zero still allows just one shot per step.
TEST_P(ReloadSteps, IntervalIsTheReloadTimeRoundedUpToWholeSteps) {
    const ReloadCase& c = GetParam();
    game::AttackTurret& turret = w.Turret("Turret", {0, 0, 0}, still);
    turret.reloadTime = c.reloadTime;
    w.Enemy("E", {0, 0, 4});
    std::vector<int> shots = ShotSteps(12);
    // Even the longest case, 4 steps apart, fires in steps 1, 5 and 9 of the 12, so there is an
    // interval to measure.
    ASSERT_GE(shots.size(), 2u);
    // A new turret fires in its first step with a target.
    EXPECT_EQ(shots.front(), 1);
    for (std::size_t i = 1; i < shots.size(); ++i)
        EXPECT_EQ(shots[i] - shots[i - 1], c.interval) << "shot " << i;
}

INSTANTIATE_TEST_SUITE_P(Reloads, ReloadSteps,
                         ::testing::Values(ReloadCase{0.0f, 1}, ReloadCase{0.02f, 1}, ReloadCase{0.03f, 2},
                                           ReloadCase{0.04f, 2}, ReloadCase{0.05f, 3}, ReloadCase{0.07f, 4}));

TEST_F(TurretFiring, ShotHandsTheProjectileItsDamageAndTarget) {
    game::AttackTurret& turret = w.Turret("Turret", {0, 0, 0}, still);
    turret.damage = 7;
    game::EnemyStats& enemy = w.Enemy("E", {0, 0, 4});
    w.StepPhysics(1);
    std::vector<SceneObject*> shots = w.Named("Still-clone");
    ASSERT_EQ(shots.size(), 1u);
    auto* projectile = shots[0]->GetComponent<game::BaseProjectile>();
    EXPECT_FLOAT_EQ(projectile->damage, 7.0f);
    EXPECT_TRUE(projectile->hasBeenShot);
    EXPECT_EQ(projectile->target.Get(), &enemy.Owner());
    // The step that fires leaves the full reload time of 1 s; the countdown first shrinks in the
    // step after.
    EXPECT_FLOAT_EQ(turret.ReloadCountdown(), 1.0f);
}

TEST_F(TurretFiring, ProjectileStartsAtTheTemplatesPlacementRelativeToTheBarrel) {
    still->GetTransform().SetLocalPosition({0, 0, 0.5f});
    still->GetTransform().SetLocalScale({2, 2, 2});
    game::AttackTurret& turret = w.Turret("Turret", {1, 0, 0}, still);
    Transform& barrel = turret.barrels[0]->GetTransform();
    // The barrel's turn tells a local offset from a world one. The barrel stands at (1, 1, 0.5),
    // so an offset added along the world axes would put the projectile at (1, 1, 1) and miss the
    // expected point.
    barrel.SetLocalRotation(Quat::Euler(0, 90, 0));
    w.Enemy("E", {1, 0, 4});
    w.StepPhysics(1);
    std::vector<SceneObject*> shots = w.Named("Still-clone");
    ASSERT_EQ(shots.size(), 1u);
    const Transform& shot = shots[0]->GetTransform();
    const Vec3 expected = barrel.TransformPoint({0, 0, 0.5f});
    EXPECT_NEAR(Vec3::Distance(shot.Position(), expected), 0.0f, 1e-5f);
    EXPECT_NEAR(shot.LossyScale().x, 2.0f, 1e-5f);
    EXPECT_EQ(shot.Parent(), nullptr);  // detached by its start hook, world placement kept
}

TEST_F(TurretFiring, ReloadedTurretThatDoesNotFaceItsTargetWaitsWithTheCountdownAtZero) {
    game::AttackTurret& turret = w.Turret("Turret", {0, 0, 0}, still, 1, true);
    // The gap starts at 90 degrees and keeps nine tenths of itself per step, so it falls below the
    // tolerance of 10 after about 21 steps, well within the limit of 60.
    turret.rotationSpeed = 5;  // closes a tenth of the gap per step
    turret.angleTolerance = 10;
    game::EnemyStats& enemy = w.Enemy("E", {4, 0, 0});  // a quarter turn to the right
    const Transform& head = turret.rotatingJointHorizontal->GetTransform();
    int firstFacing = 0;
    int firstShot = 0;
    for (int step = 1; step <= 60 && firstShot == 0; ++step) {
        w.StepPhysics(1);
        const Vec3 d = (enemy.GetTransform().Position() - head.Position()).Normalized();
        const bool facing = Quat::Angle(Quat::LookRotation(d), head.Rotation()) <= turret.angleTolerance;
        if (facing && firstFacing == 0) firstFacing = step;
        if (w.Count("Still-clone") > 0) firstShot = step;
        // Nothing has been fired yet, so the countdown is zero throughout and only the aim can be
        // holding the shot back.
        if (firstShot == 0) {
            EXPECT_EQ(turret.ReloadCountdown(), 0.0f);
        }
    }
    // Facing in step 1 would mean that the turret never had to wait, and the comparison below
    // would prove nothing.
    ASSERT_GT(firstFacing, 1);
    EXPECT_EQ(firstShot, firstFacing);
}

TEST_F(TurretFiring, TurretWithoutHorizontalJointFiresAtOnceInAnyDirection) {
    game::AttackTurret& turret = w.Turret("Turret", {0, 0, 0}, still);
    // With zero tolerance and the enemy straight behind, a shot can only come if the angle is not
    // checked when there is no joint.
    turret.angleTolerance = 0;
    w.Enemy("Behind", {0, 0, -4});
    w.StepPhysics(1);
    EXPECT_EQ(w.Count("Still-clone"), 1);
    EXPECT_EQ(turret.rotatingJointHorizontal.Get(), nullptr);
}

TEST_F(TurretFiring, SwitchedOffTurretKeepsItsCountdown) {
    game::AttackTurret& turret = w.Turret("Turret", {0, 0, 0}, still);
    w.Enemy("E", {0, 0, 4});
    w.StepPhysics(5);  // one shot, then four steps of countdown
    const float countdown = turret.ReloadCountdown();
    EXPECT_NEAR(countdown, 1.0f - 4 * kStep, 1e-5f);
    turret.SetEnabled(false);
    // These 100 steps last 2 s, longer than the 0.92 s left, so a countdown that kept running
    // would have reached zero and allowed a second shot.
    w.StepPhysics(100);
    EXPECT_EQ(turret.ReloadCountdown(), countdown);
    EXPECT_EQ(w.Count("Still-clone"), 1);
    turret.SetEnabled(true);
    w.StepPhysics(1);
    // The countdown goes on from the kept value, 0.92 to 0.90, and is not restarted by switching
    // the turret on.
    EXPECT_NEAR(turret.ReloadCountdown(), countdown - kStep, 1e-5f);
}

TEST_F(TurretFiring, EveryShotFlashesAtEveryBarrelTurnedByTheCameraAngle) {
    SceneObject& cameraObject = w.World().CreateObject("Camera");
    cameraObject.GetTransform().SetPosition({0, 10, -10});
    cameraObject.AddComponent<Camera>().isMain = true;
    SceneObject& flash = w.World().CreateTemplate("Flash");
    auto& looper = flash.AddComponent<game::MuzzleLooper>();
    looper.sprites.emplace_back(&w.Keep(std::make_unique<Sprite>()));
    looper.playSpeed = 10;
    game::AttackTurret& turret = w.Turret("Turret", {0, 0, 0}, still, 3);
    turret.barrelMuzzleSprite = &flash;
    turret.reloadTime = 0;
    w.Enemy("E", {0, 0, 4});
    w.StepPhysics(1);
    for (const Ref<SceneObject>& b : turret.barrels) {
        Transform& barrel = b->GetTransform();
        ASSERT_EQ(barrel.ChildCount(), 1) << b->GetName();
        const Transform& clone = *barrel.GetChild(0);
        EXPECT_EQ(clone.Owner().GetName(), "Flash-clone");
        // The angle is taken between the two world positions as vectors from the origin, not along
        // the line from flash to camera. It becomes the pitch, with a fixed yaw of 90 degrees.
        const float a = Vec3::Angle(cameraObject.GetTransform().Position(), clone.Position());
        EXPECT_NEAR(Quat::Angle(clone.Rotation(), Quat::Euler(a, 90, 0)), 0.0f, 0.05f);
    }
    // The second shot adds another flash at every barrel, not only at the firing one.
    w.StepPhysics(1);
    // The first flashes must still be there after one more step for the count to be 2.
    for (const Ref<SceneObject>& b : turret.barrels) EXPECT_EQ(b->GetTransform().ChildCount(), 2);
}

TEST_F(TurretFiring, WithoutACameraFlashesKeepTheirTemplatesTurn) {
    SceneObject& flash = w.World().CreateTemplate("Flash");
    flash.GetTransform().SetLocalRotation(Quat::Euler(0, 30, 0));
    flash.AddComponent<game::MuzzleLooper>().playSpeed = 10;
    game::AttackTurret& turret = w.Turret("Turret", {0, 0, 0}, still);
    turret.barrelMuzzleSprite = &flash;
    w.Enemy("E", {0, 0, 4});
    w.StepPhysics(1);
    Transform& barrel = turret.barrels[0]->GetTransform();
    ASSERT_EQ(barrel.ChildCount(), 1);
    // The turret, head and barrel are unrotated, so the flash's world rotation equals the
    // template's local one.
    EXPECT_NEAR(Quat::Angle(barrel.GetChild(0)->Rotation(), Quat::Euler(0, 30, 0)), 0.0f, 0.01f);
}

TEST_F(TurretFiring, ShotSetsTheShootTriggerAndPlaysTheShotSound) {
    game::AttackTurret& turret = w.Turret("Turret", {0, 0, 0}, still);
    SceneObject& tower = turret.Owner();
    auto controller = std::make_unique<AnimationController>();
    AnimationParameter shoot;
    shoot.name = "shoot";
    controller->parameters.push_back(shoot);
    AnimationState idle;
    idle.name = "Idle";
    // The controller has a single state and no transitions, so nothing uses the trigger up before
    // the test reads it.
    controller->states.push_back(idle);
    auto& animator = tower.AddComponent<AnimationStateMachine>();
    animator.controller = &w.Keep(std::move(controller));
    auto& source = tower.AddComponent<AudioSource>();
    // One second of silence, 8000 samples at 8000 Hz, so the clip is still playing when it is
    // checked after a step of 0.02 s.
    source.clip = &w.Keep(AudioClip::Create("shot", 8000, 1, std::vector<float>(8000, 0.0f)));
    // Switched on beforehand so that the last check shows the shot turning it off.
    source.loop = true;
    tower.AddComponent<game::ShootSound>().audioSource = &source;

    // A step without an enemy shows that the trigger and the sound come from the shot and not from
    // the turret starting up.
    w.StepPhysics(1);
    EXPECT_FALSE(animator.GetBool("shoot"));
    EXPECT_FALSE(source.IsPlaying());
    w.Enemy("E", {0, 0, 4});
    w.StepPhysics(1);
    EXPECT_TRUE(animator.GetBool("shoot"));
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_FALSE(source.loop);
}

TEST_F(TurretFiring, TurretWithoutBarrelsWarnsOnceAndNeverFires) {
    // Capturing begins before the turret exists, so a warning from any point of its life is
    // counted.
    LogCapture log;
    log.SetEcho(false);
    game::AttackTurret& turret = w.Turret("Turret", {0, 0, 0}, still, 0);
    w.Enemy("E", {0, 0, 4});
    // The enemy is in range for all five steps, so a warning given at each attempt would be
    // counted more than once.
    w.StepPhysics(5);
    EXPECT_EQ(w.Count("Still-clone"), 0);
    EXPECT_EQ(log.Count(LogLevel::Warning,
                        "AttackTurret on 'Turret' has no barrel or no projectile template and cannot fire"),
              1);
    // No shot was made, so no reload was started.
    EXPECT_EQ(turret.ReloadCountdown(), 0.0f);
}
