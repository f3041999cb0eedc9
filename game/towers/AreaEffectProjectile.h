#pragma once
// Add-on beside a projectile on its template: on a hit, every enemy collider within
// `damageRadius` of the projectile takes `AODDamagePercent` of the projectile's damage, dying
// enemies and the one hit directly included.
#include <vector>

#include "platform/core/Core.h"

namespace engine {
class Collider;
}

namespace game {

class AreaEffectProjectile : public engine::Component {
    ENGINE_COMPONENT(AreaEffectProjectile, engine::Component)
public:
    float damageRadius = 0;                               // world units
    engine::Ref<engine::SceneObject> areaEffectParticle;  // effect template at the impact, may be empty
    float AODDamagePercent = 0;                           // factor of the damage, 0..1 (1 = full damage)

    /// Shows the area effect at the projectile's position and deals `AODDamagePercent` × `damage`
    /// once per enemy collider overlapping the damage sphere.
    void DamageInRadius(float damage);

    static void Describe(engine::TypeBuilder<AreaEffectProjectile>& t);

private:
    std::vector<engine::Collider*> m_hits;  // reused query storage
};

}  // namespace game
