#pragma once
// A projectile on a quadratic Bezier curve: from where it started, over a control point fixed at
// launch, to the target's last known position (the end point follows the target while it exists
// and freezes where it was last seen). Past the end of the curve it runs its hit handling.
#include "game/towers/BaseProjectile.h"

namespace game {

class BallisticProjectile : public BaseProjectile {
    ENGINE_COMPONENT(BallisticProjectile, BaseProjectile)
public:
    float speed = 0;               // world units per second along the launch-to-target line
    bool autoCurveHeight = false;  // control point height = half the launch distance (world height)
    float curveHeight = 0;         // control point height above the midpoint, when not automatic

    engine::Vec3 startingPoint;  // own position at the start hook
    engine::Vec3 targetPoint;    // target's position at the start hook (places the control point)
    engine::Vec3 controlPoint;   // fixed at the start hook
    float bezierTime = 0;        // curve parameter, 0 to just over 1

    void OnStart() override;
    void OnPhysics() override;

    /// The point of the curve at parameter `t` towards `end`.
    static engine::Vec3 CurvePoint(engine::Vec3 start, engine::Vec3 control, engine::Vec3 end, float t);

    static void Describe(engine::TypeBuilder<BallisticProjectile>& t);
};

}  // namespace game
