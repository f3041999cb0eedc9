/*
 * Carries a shot to its target in physics steps, with the base class's step run first. Until
 * hasBeenShot is set it only turns to face the target; after that it closes in by speed times the
 * step length, for example 0.2 units at speed 10 and a 0.02 s step.
 */
#include "game/towers/Projectile.h"

#include "game/enemies/EnemyStats.h"

namespace game {

ENGINE_DEFINE_TYPE(Projectile)

void Projectile::Describe(engine::TypeBuilder<Projectile>& t) {
    t.Field("speed", &Projectile::speed);
    t.Check([](const Projectile& p, engine::CheckReport& report) {
        // Written as a negated comparison so that a NaN speed is reported too.
        if (!(p.speed > 0))
            report.Add("Projectile.speed", "expected more than 0, got " + std::to_string(p.speed));
    });
}

void Projectile::OnStart() { BaseProjectile::OnStart(); }

void Projectile::OnPhysics() {
    BaseProjectile::OnPhysics();
    FaceTarget();
    if (engine::SceneObject* t = target.Get()) {
        if (!hasBeenShot) return;
        const EnemyStats* stats = t->GetComponent<EnemyStats>();
        if (stats && stats->isDead) return;
        engine::Transform& self = GetTransform();
        // Lands exactly on the target when it is within this step's reach.
        self.SetPosition(
            engine::Vec3::MoveTowards(self.Position(), t->GetTransform().Position(), speed * StepLength()));
    } else if (hasBeenShot) {
        GetWorld().Destroy(Owner());
    }
}

}  // namespace game
