#pragma once
// The weapon of a built tower. Once per physics step it picks an enemy in reach, turns its
// horizontal joint (and optionally its vertical joint) towards it, and when reloaded and facing
// it fires one projectile from the next barrel in turn, with the shot sound, muzzle flashes at
// every barrel and the animation trigger "shoot".
//
// Target choice: a held target stays while it lives and is inside the search sphere, even when
// others come closer. Otherwise the first live enemy the overlap query lists is the fallback, and
// a later one replaces it only when strictly closer AND of the turret's own size class.
//
// The reload countdown is clamped to 0 when a step takes it below, so the interval between shots
// is `reloadTime` rounded up to whole physics steps. While the component is switched off (a
// tower's inactive time) nothing runs and the countdown keeps its value.
#include <string>
#include <vector>

#include "game/match/EnemySize.h"
#include "platform/core/Core.h"

namespace engine {
class AnimationStateMachine;
class Collider;
}  // namespace engine

namespace game {

class AttackTurret : public engine::Component {
    ENGINE_COMPONENT(AttackTurret, engine::Component)
public:
    EnemySize towerType = EnemySize::Small;         // size class preferred among enemies
    std::int32_t damage = 0;                        // damage of each projectile
    float range = 0;                                // diameter of the reach, world units
    float reloadTime = 0;                           // seconds between shots, counted in physics steps
    engine::Ref<engine::SceneObject> bulletPrefab;  // projectile template (a BaseProjectile on its root)
    engine::Ref<engine::SceneObject> barrelMuzzleSprite;       // muzzle-flash template, may be empty
    std::vector<engine::Ref<engine::SceneObject>> barrels;     // muzzle points, at least one
    engine::Ref<engine::SceneObject> rotatingJointHorizontal;  // turned about the vertical axis, may be empty
    float angleTolerance = 0;  // degrees between joint and target direction at which it may fire
    float rotationSpeed = 0;   // interpolation rate of both joints, per second
    bool rotateVertically = false;
    engine::Ref<engine::SceneObject> rotatingJointVertical;  // pitched towards the target
    bool autoVerticalRotationOffset = false;  // recompute the offset from the target's distance
    float verticalRotationOffset = 0;         // degrees the vertical joint aims above the target

    void OnPhysics() override;

    /// Read-only views of the run-time state (the options panel and tests read them).
    engine::SceneObject* SelectedEnemy() const { return m_SelectedEnemy.Get(); }
    float ReloadCountdown() const { return m_lastShotTime; }
    int CurrentBarrelIndex() const { return m_currentBarrelIndex; }

    /// The animation trigger set on every shot.
    static constexpr const char* kShootTrigger = "shoot";
    /// `verticalRotationOffset` per world unit of target distance, with the automatic offset.
    static constexpr float kAutoOffsetPerUnit = 10.0f;

    static void Describe(engine::TypeBuilder<AttackTurret>& t);

private:
    void GetNearestTarget();
    void RotateTowardsTarget();
    bool IsFacingTarget() const;
    void Shoot();
    /// Muzzle flashes at every barrel, turned by the angle between camera and flash positions.
    void ShowMuzzleFlashes();
    float StepLength() const;

    float m_lastShotTime = 0;                          // reload countdown, seconds
    engine::Ref<engine::SceneObject> m_SelectedEnemy;  // current target
    engine::Ref<engine::AnimationStateMachine> m_Animator;
    std::int32_t m_currentBarrelIndex = 0;     // barrel that fired last
    bool m_reportedUnarmed = false;            // the "cannot fire" warning was logged
    std::vector<engine::Collider*> m_inReach;  // reused query storage
};

}  // namespace game
