#include "game/towers/BaseProjectile.h"

#include "game/enemies/EnemyStats.h"
#include "game/enemies/PathTile.h"
#include "game/towers/AreaEffectProjectile.h"
#include "platform/physics/Physics.h"
#include "platform/render/ParticleSystem.h"

namespace game {

using engine::Quat;
using engine::Ref;
using engine::SceneObject;
using engine::Vec3;

ENGINE_DEFINE_TYPE(BaseProjectile)

void BaseProjectile::Describe(engine::TypeBuilder<BaseProjectile>& t) {
    t.Field("projectileType", &BaseProjectile::projectileType)
        .Field("damage", &BaseProjectile::damage)
        .Field("trailPrefabs", &BaseProjectile::trailPrefabs)
        .Field("hitEffectPrefab", &BaseProjectile::hitEffectPrefab);
}

engine::World& BaseProjectile::GetWorld() const { return Owner().GetWorld(); }

float BaseProjectile::StepLength() const { return GetWorld().GetEngine().GetTime().PhysicsStep(); }

void BaseProjectile::FaceTarget() {
    if (SceneObject* t = target.Get()) GetTransform().LookAt(t->GetTransform().Position());
}

void BaseProjectile::OnStart() {
    FaceTarget();
    // From here on the projectile flies in world space, whatever the barrel does.
    GetTransform().SetParent(nullptr, true);
}

void BaseProjectile::OnPhysics() {
    if (!m_ParticlesSpawned) {
        engine::ClonePlacement under;
        under.parent = &GetTransform();
        for (const Ref<SceneObject>& prefab : trailPrefabs) {
            SceneObject* tmpl = prefab.Get();
            if (!tmpl) continue;
            SceneObject& trail = GetWorld().Clone(*tmpl, under);
            engine::Transform& tt = trail.GetTransform();
            tt.SetLocalPositionAndRotation(kTrailOffset, Quat::Identity());
            tt.SetLocalScale(Vec3::One());
            trails.emplace_back(&trail);
        }
        m_ParticlesSpawned = true;
    }
    // Also while the enemy is dying: its body is still where the hit will show.
    if (SceneObject* t = target.Get()) _lastKnownPos = t->GetTransform().Position();
}

void BaseProjectile::DestroyProjectile(EnemyStats* enemy) {
    engine::World& world = GetWorld();
    if (SceneObject* effect = hitEffectPrefab.Get()) {
        SceneObject& clone = world.Clone(*effect, _lastKnownPos, Quat::Identity());
        world.Destroy(clone, kHitEffectLifetime);
    }
    if (auto* area = GetComponent<AreaEffectProjectile>()) area->DamageInRadius(damage);
    if (enemy) enemy->Damage(damage);
    world.Destroy(Owner());
}

void BaseProjectile::OnVolumeEnter(engine::Collider& other) {
    SceneObject& hit = other.Owner();
    EnemyStats* enemy = hit.GetComponent<EnemyStats>();
    // Any enemy counts (dying ones too), and path tiles are the ground that stops a shot.
    if (enemy || hit.GetComponent<PathTile>()) DestroyProjectile(enemy);
}

void BaseProjectile::OnDisable() {
    // Trails stop emitting and stay behind, so that they fade out after the projectile is gone.
    for (const Ref<SceneObject>& r : trails) {
        SceneObject* trail = r.Get();
        if (!trail) continue;
        if (auto* particles = trail->GetComponent<engine::ParticleSystem>()) particles->looping = false;
        trail->GetTransform().SetParent(nullptr, true);
    }
}

void BaseProjectile::OnDestroy() {
    // A template without a hit effect simply shows none.
    if (SceneObject* effect = hitEffectPrefab.Get())
        GetWorld().Clone(*effect, GetTransform().Position(), Quat::Identity());
}

}  // namespace game
