#pragma once
// What every projectile shares: the damage and target the firing turret hands it, the trail
// effects, the hit effect and the hit handling. `Projectile` (straight) and `BallisticProjectile`
// (curved) derive from it; `AreaEffectProjectile` is an add-on beside either on the template.
//
// Lifecycle: cloned under a barrel by a turret (damage, target, hasBeenShot written at once);
// start hook faces the target and detaches from the barrel; the first physics step attaches the
// trails; the kinds fly in their physics hooks; a trigger contact with an enemy or a path tile
// (or the end of a curve) runs DestroyProjectile. The disable hook releases the trails so they
// fade on their own; the destroy hook leaves a hit effect where the projectile was.
//
// Physics set-up of a template: a kinematic body and a trigger sphere on the root, so trigger
// hooks reach the projectile for enemies' colliders and for path tiles' trigger boxes.
#include <vector>

#include "game/match/EnemySize.h"
#include "platform/core/Core.h"

namespace engine {
class Collider;
}

namespace game {

class EnemyStats;

class BaseProjectile : public engine::Component {
    ENGINE_COMPONENT(BaseProjectile, engine::Component)
public:
    EnemySize projectileType = EnemySize::Small;  // size class; nothing reads it
    float damage = 0;                             // dealt to an enemy hit directly; set by the turret
    std::vector<engine::Ref<engine::SceneObject>> trailPrefabs;  // trail templates (particle systems)
    engine::Ref<engine::SceneObject> hitEffectPrefab;            // effect template shown on a hit

    bool m_ParticlesSpawned = false;                       // trails created (first physics step)
    engine::Ref<engine::SceneObject> target;               // the enemy aimed at; set by the turret
    bool hasBeenShot = false;                              // set by the turret; nothing moves before
    engine::Vec3 _lastKnownPos;                            // target's position at the last step it existed
    std::vector<engine::Ref<engine::SceneObject>> trails;  // trail clones, in creation order

    /// Runs the hit: hit effect at the last known target position (removed after 3 s), area
    /// damage when the add-on is present, direct damage to `enemy` (may be null), then removes
    /// the projectile at the end of the frame. Runs again for every further contact before then.
    virtual void DestroyProjectile(EnemyStats* enemy);

    void OnStart() override;
    void OnPhysics() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnVolumeEnter(engine::Collider& other) override;

    /// Seconds of hit-effect life at the point of impact.
    static constexpr float kHitEffectLifetime = 3.0f;
    /// Local position of a trail under its projectile.
    static constexpr engine::Vec3 kTrailOffset{0, 0, 0.0055f};

    static void Describe(engine::TypeBuilder<BaseProjectile>& t);

protected:
    /// Turns the projectile so that it faces the target (nothing when the target is gone).
    void FaceTarget();
    engine::World& GetWorld() const;
    /// The fixed physics step in scaled seconds.
    float StepLength() const;
};

}  // namespace game
