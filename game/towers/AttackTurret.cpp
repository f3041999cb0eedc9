/*
 * Drives a turret's weapon from one physics hook. A sphere query fills a reused collider list,
 * target selection reduces it to one held enemy, the joints turn towards that enemy, the countdown
 * drops, and the shot goes out if nothing blocks it. Selection has to come first, because turning
 * and the facing test both dereference the target it has just refreshed. A shot is a template
 * clone placed under a barrel, with its damage and target written straight after cloning. Turrets
 * firing in the same step share one main-camera lookup through a small engine module.
 */
#include "game/towers/AttackTurret.h"

#include "game/enemies/EnemyStats.h"
#include "game/towers/BaseProjectile.h"
#include "game/towers/ShootSound.h"
#include "platform/anim/AnimationStateMachine.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"

namespace game {

using engine::Quat;
using engine::SceneObject;
using engine::Transform;
using engine::Vec3;

ENGINE_DEFINE_TYPE(AttackTurret)

void AttackTurret::Describe(engine::TypeBuilder<AttackTurret>& t) {
    t.Field("towerType", &AttackTurret::towerType)
        .Field("damage", &AttackTurret::damage)
        .Field("range", &AttackTurret::range)
        .Field("reloadTime", &AttackTurret::reloadTime)
        .Field("bulletPrefab", &AttackTurret::bulletPrefab)
        .Field("barrelMuzzleSprite", &AttackTurret::barrelMuzzleSprite)
        .Field("barrels", &AttackTurret::barrels)
        .Field("rotatingJointHorizontal", &AttackTurret::rotatingJointHorizontal)
        .Field("angleTolerance", &AttackTurret::angleTolerance)
        .Field("rotationSpeed", &AttackTurret::rotationSpeed)
        .Field("rotateVertically", &AttackTurret::rotateVertically)
        .Field("rotatingJointVertical", &AttackTurret::rotatingJointVertical)
        .Field("autoVerticalRotationOffset", &AttackTurret::autoVerticalRotationOffset)
        .Field("verticalRotationOffset", &AttackTurret::verticalRotationOffset);
    t.Check([](const AttackTurret& turret, engine::CheckReport& report) {
        if (turret.barrels.empty()) report.Add("AttackTurret.barrels", "a turret needs at least one barrel");
        // Slots are reported one by one with their index; at run time an empty slot yields no
        // projectile and no flash.
        for (std::size_t i = 0; i < turret.barrels.size(); ++i)
            if (!turret.barrels[i])
                report.Add("AttackTurret.barrels[" + std::to_string(i) + "]", "barrel is not set");
        const SceneObject* bullet = turret.bulletPrefab.Get();
        if (!bullet)
            report.Add("AttackTurret.bulletPrefab", "a turret needs a projectile template");
        else if (!bullet->GetComponent<BaseProjectile>())
            report.Add("AttackTurret.bulletPrefab",
                       "template '" + bullet->GetName() + "' has no projectile component on its root");
        // The negated comparison also catches NaN, for which `range < 0` would be false. The
        // integer damage below needs no such form.
        if (!(turret.range >= 0))
            report.Add("AttackTurret.range", "expected 0 or more, got " + std::to_string(turret.range));
        if (turret.damage < 0)
            report.Add("AttackTurret.damage", "expected 0 or more, got " + std::to_string(turret.damage));
        if (turret.rotateVertically && !turret.rotatingJointVertical)
            report.Add("AttackTurret.rotatingJointVertical",
                       "rotateVertically is on but no vertical joint is set");
    });
}

float AttackTurret::StepLength() const { return Owner().GetWorld().GetEngine().GetTime().PhysicsStep(); }

void AttackTurret::OnPhysics() {
    // Fetched anew each step, so Shoot triggers whatever animator the object carries at that
    // moment.
    m_Animator = GetComponent<engine::AnimationStateMachine>();
    GetNearestTarget();
    if (m_SelectedEnemy) RotateTowardsTarget();
    // With a reload of 0.05 s and a step of 0.02 s, the steps after a shot leave 0.03, 0.01 and
    // then -0.01, clamped to 0, so the next shot can leave on the third step, after 0.06 s.
    if (m_lastShotTime > 0) m_lastShotTime -= StepLength();
    // No remainder is carried: the interval is the reload time rounded up to whole steps.
    if (m_lastShotTime < 0) m_lastShotTime = 0;
    if (m_lastShotTime > 0) return;
    // The countdown rests at 0 while there is no target or the joint is still turning, so the shot
    // leaves in the first step that meets all conditions.
    Shoot();
}

namespace {
// Null stands both for "not an enemy" and for "already dead", so callers test one pointer. The
// component is looked up on the collider's own object.
EnemyStats* LiveEnemyOf(const engine::Collider& c) {
    EnemyStats* stats = c.Owner().GetComponent<EnemyStats>();
    return stats && !stats->isDead ? stats : nullptr;
}
}  // namespace

void AttackTurret::GetNearestTarget() {
    const Vec3 center = GetTransform().Position();
    // `range` is a diameter, so it is halved for the query: a range of 6 searches a radius of 3.
    // The layer mask keeps other layers out of the list.
    Owner().GetWorld().GetEngine().Module<engine::Physics>().OverlapSphere(
        center, range * 0.5f, m_inReach, engine::LayerBit(EnemyStats::kEnemyLayer));

    // A target that has been removed reads as null here and leads straight to a new choice.
    if (SceneObject* held = m_SelectedEnemy.Get()) {
        const EnemyStats* stats = held->GetComponent<EnemyStats>();
        if (stats && stats->isDead) {
            m_SelectedEnemy = nullptr;
        } else {
            // Being in the fresh query result is the test for reach; no distance is compared for a
            // held target.
            for (engine::Collider* c : m_inReach)
                if (&c->Owner() == held && LiveEnemyOf(*c)) return;  // still in reach: keep it
        }
    }

    m_SelectedEnemy = nullptr;
    SceneObject* chosen = nullptr;
    float chosenDistance = 0;
    // Example for a Small turret: the list holds another size at 5, a Small at 4, another size at
    // 2 and a Small at 4. The first becomes the fallback, the second replaces it, the third fails
    // on size and the fourth is not strictly closer, so the second is chosen.
    for (engine::Collider* c : m_inReach) {
        EnemyStats* stats = LiveEnemyOf(*c);
        if (!stats) continue;
        SceneObject& candidate = c->Owner();
        // Measured to the object's position, whereas the query tests collider shapes, so this
        // distance can exceed the search radius.
        const float distance = Vec3::Distance(candidate.GetTransform().Position(), center);
        if (!chosen) {
            chosen = &candidate;  // the fallback, whatever its size
            chosenDistance = distance;
        } else if (distance < chosenDistance && stats->enemyType == towerType) {
            chosen = &candidate;  // equal distances keep the earlier one
            chosenDistance = distance;
        }
    }
    // Stays null when no live enemy was listed; the caller then skips turning and Shoot returns
    // early.
    m_SelectedEnemy = chosen;
}

// Needs a non-null target, which OnPhysics checks. Without a horizontal joint it returns at once,
// so the vertical joint does not turn either.
void AttackTurret::RotateTowardsTarget() {
    SceneObject* horizontal = rotatingJointHorizontal.Get();
    if (!horizontal) return;
    const Vec3 targetPosition = m_SelectedEnemy->GetTransform().Position();
    Transform& joint = horizontal->GetTransform();
    const Quat look = Quat::LookRotation((targetPosition - joint.Position()).Normalized());
    const Vec3 lookAngles = look.EulerAngles();
    const Vec3 jointAngles = joint.EulerAngles();
    // The share of the remaining turn made in this step: a speed of 5 with a 0.02 s step gives
    // 0.1, so the turn slows as it closes in. The clamp stops large values from overshooting the
    // goal.
    const float fraction = engine::math::Clamp01(rotationSpeed * StepLength());
    // Only the yaw comes from the look direction; the joint keeps its own pitch and roll.
    joint.SetRotation(
        Quat::Lerp(joint.Rotation(), Quat::Euler(jointAngles.x, lookAngles.y, jointAngles.z), fraction));

    if (!rotateVertically) return;
    // Overwrites the authored offset in every step with a target: at a distance of 3 units it
    // becomes 30 degrees.
    if (autoVerticalRotationOffset)
        verticalRotationOffset =
            Vec3::Distance(GetTransform().Position(), targetPosition) * kAutoOffsetPerUnit;
    SceneObject* vertical = rotatingJointVertical.Get();
    if (!vertical) return;  // authoring fault, reported by the checker
    Transform& vjoint = vertical->GetTransform();
    const Vec3 verticalAngles = vjoint.EulerAngles();
    // A smaller pitch raises the forward axis: a positive offset aims above the target.
    const Quat goal = Quat::Euler(lookAngles.x - verticalRotationOffset, verticalAngles.y, verticalAngles.z);
    // The goal pitch comes from the horizontal joint's line to the target. A look pitch of 10 with
    // an offset of 30 gives -20.
    vjoint.SetRotation(Quat::Lerp(vjoint.Rotation(), goal, fraction));
}

// A turret without a horizontal joint counts as facing everything and may fire at once. Otherwise
// the target must be non-null, which Shoot tests before calling.
bool AttackTurret::IsFacingTarget() const {
    SceneObject* horizontal = rotatingJointHorizontal.Get();
    if (!horizontal) return true;
    const Transform& joint = horizontal->GetTransform();
    const Vec3 d = (m_SelectedEnemy->GetTransform().Position() - joint.Position()).Normalized();
    // The joint keeps its own pitch, so the angle includes the pitch towards the target.
    return Quat::Angle(Quat::LookRotation(d), joint.Rotation()) <= angleTolerance;
}

void AttackTurret::Shoot() {
    SceneObject* enemy = m_SelectedEnemy.Get();
    if (!enemy || m_lastShotTime > 0 || !IsFacingTarget()) return;
    SceneObject* bullet = bulletPrefab.Get();
    // Also protects the modulo below from an empty barrel list. The countdown is left alone, so
    // the turret can fire as soon as both parts are present, and the flag limits the warning to
    // one.
    if (barrels.empty() || !bullet) {
        if (!m_reportedUnarmed) {
            engine::log::Warning("AttackTurret on '" + Owner().GetName() +
                                 "' has no barrel or no projectile template and cannot fire");
            m_reportedUnarmed = true;
        }
        return;
    }

    if (auto* sound = GetComponent<ShootSound>()) sound->ShootOnce();
    m_lastShotTime = reloadTime;
    // The index moves on before it is used: with two barrels the first shot leaves barrel 1.
    m_currentBarrelIndex = (m_currentBarrelIndex + 1) % static_cast<std::int32_t>(barrels.size());

    engine::World& world = Owner().GetWorld();
    // The modulo uses the current list size, so the index stays valid even if the list has shrunk.
    // An empty slot still uses up its turn and the reload.
    if (SceneObject* barrel = barrels[static_cast<std::size_t>(m_currentBarrelIndex)].Get()) {
        engine::ClonePlacement atBarrel;
        atBarrel.parent = &barrel->GetTransform();  // the template's own placement, relative to the barrel
        SceneObject& shot = world.Clone(*bullet, atBarrel);
        if (auto* projectile = shot.GetComponent<BaseProjectile>()) {
            // Filled in right after cloning because the projectile's start hook turns towards
            // `target`, and the ballistic kind also places its curve's control point from it.
            projectile->damage = static_cast<float>(damage);
            projectile->hasBeenShot = true;
            projectile->target = enemy;
        }
    }
    if (engine::AnimationStateMachine* animator = m_Animator.Get()) animator->SetTrigger(kShootTrigger);
    ShowMuzzleFlashes();
}

namespace {
// Camera::Main searches the whole scene; with many turrets firing in one step that adds up, so
// the answer (also "none") is kept per engine for the physics step. The camera's position is
// read live.
class MainCameraOfStep final : public engine::EngineModule {
public:
    explicit MainCameraOfStep(engine::Engine& engine) : m_engine(engine) {}

    const engine::Camera* Get() {
        const std::uint64_t step = m_engine.GetTime().PhysicsStepCount();
        // A result from the same step is reused, including a null one when the search found no
        // camera.
        if (m_valid && m_step == step) {
            engine::Camera* kept = m_camera.Get();
            if (kept || !m_found) return kept;  // a camera removed since is looked for again
        }
        m_valid = true;
        m_step = step;
        m_camera = engine::Camera::Main(m_engine.GetWorld());
        m_found = m_camera != nullptr;
        return m_camera.Get();
    }

private:
    engine::Engine& m_engine;
    std::uint64_t m_step = 0;
    engine::Ref<engine::Camera> m_camera;
    // Tells "none was found" from "found but since removed", as `m_camera` reads null in both
    // cases.
    bool m_found = false;
    // Needed because `m_step` starts at 0 and could match a real step count before any search has
    // run.
    bool m_valid = false;
};
}  // namespace

void AttackTurret::ShowMuzzleFlashes() {
    SceneObject* flash = barrelMuzzleSprite.Get();
    if (!flash) return;
    engine::World& world = Owner().GetWorld();
    const engine::Camera* camera = world.GetEngine().Module<MainCameraOfStep>().Get();
    for (const engine::Ref<SceneObject>& b : barrels) {
        SceneObject* barrel = b.Get();
        if (!barrel) continue;
        engine::ClonePlacement atBarrel;
        atBarrel.parent = &barrel->GetTransform();
        Transform& clone = world.Clone(*flash, atBarrel).GetTransform();
        if (!camera) continue;  // nothing to face without a camera: keep the template's turn
        // The angle between the two positions taken as vectors from the world origin.
        const float a = Vec3::Angle(camera->GetTransform().Position(), clone.Position());
        const Vec3 angles = clone.EulerAngles();
        // With the camera at (0, 10, 0) and the flash at (10, 0, 0) the angle is 90, which
        // replaces the pitch; a yaw of 30 becomes 120 and the roll stays.
        clone.SetEulerAngles({a, angles.y + 90.0f, angles.z});
    }
}

}  // namespace game
