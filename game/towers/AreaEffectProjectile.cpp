#include "game/towers/AreaEffectProjectile.h"

#include "game/enemies/EnemyStats.h"
#include "platform/physics/Physics.h"

namespace game {

ENGINE_DEFINE_TYPE(AreaEffectProjectile)

void AreaEffectProjectile::Describe(engine::TypeBuilder<AreaEffectProjectile>& t) {
    t.Field("damageRadius", &AreaEffectProjectile::damageRadius)
        .Field("areaEffectParticle", &AreaEffectProjectile::areaEffectParticle)
        .Field("AODDamagePercent", &AreaEffectProjectile::AODDamagePercent);
}

void AreaEffectProjectile::DamageInRadius(float damage) {
    engine::World& world = Owner().GetWorld();
    const engine::Vec3 center = GetTransform().Position();
    // Not given a timed removal: the effect template ends itself.
    if (engine::SceneObject* effect = areaEffectParticle.Get())
        world.Clone(*effect, center, engine::Quat::Identity());
    world.GetEngine().Module<engine::Physics>().OverlapSphere(center, damageRadius, m_hits);
    // Colliders found this frame stay valid until its end (destruction is deferred), whatever
    // the damage sets off. Once per collider: an enemy with two colliders on its object takes it
    // twice.
    for (engine::Collider* c : m_hits)
        if (EnemyStats* stats = c->Owner().GetComponent<EnemyStats>())
            stats->Damage(AODDamagePercent * damage);
}

}  // namespace game
