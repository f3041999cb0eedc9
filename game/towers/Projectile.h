#pragma once
// A projectile that flies straight at its target's current position every physics step.
//
// While the target is dying it hangs in the air facing it; once the target's object is gone it
// removes itself without dealing damage (its destroy hook still leaves a hit effect).
#include "game/towers/BaseProjectile.h"

namespace game {

class Projectile : public BaseProjectile {
    ENGINE_COMPONENT(Projectile, BaseProjectile)
public:
    float speed = 0;  // world units per second

    void OnStart() override;
    void OnPhysics() override;

    static void Describe(engine::TypeBuilder<Projectile>& t);
};

}  // namespace game
