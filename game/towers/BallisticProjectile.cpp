#include "game/towers/BallisticProjectile.h"

#include <algorithm>
#include <cmath>

namespace game {

using engine::Quat;
using engine::Vec3;

ENGINE_DEFINE_TYPE(BallisticProjectile)

void BallisticProjectile::Describe(engine::TypeBuilder<BallisticProjectile>& t) {
    t.Field("speed", &BallisticProjectile::speed)
        .Field("autoCurveHeight", &BallisticProjectile::autoCurveHeight)
        .Field("curveHeight", &BallisticProjectile::curveHeight);
    t.Check([](const BallisticProjectile& p, engine::CheckReport& report) {
        if (!(p.speed > 0))
            report.Add("BallisticProjectile.speed", "expected more than 0, got " + std::to_string(p.speed));
    });
}

Vec3 BallisticProjectile::CurvePoint(Vec3 start, Vec3 control, Vec3 end, float t) {
    const float u = 1 - t;
    return start * (u * u) + control * (2 * t * u) + end * (t * t);
}

void BallisticProjectile::OnStart() {
    BaseProjectile::OnStart();
    startingPoint = GetTransform().Position();
    engine::SceneObject* t = target.Get();
    targetPoint = t ? t->GetTransform().Position() : startingPoint;
    controlPoint = (startingPoint + targetPoint) * 0.5f;
    controlPoint.y += curveHeight;
    // An absolute world height, not a height above the midpoint.
    if (autoCurveHeight) controlPoint.y = 0.5f * Vec3::Distance(startingPoint, targetPoint);
}

void BallisticProjectile::OnPhysics() {
    BaseProjectile::OnPhysics();
    engine::Transform& self = GetTransform();
    const float step = StepLength();
    const Vec3 here = self.Position();
    const Quat heading = Quat::LookRotation(Vec3{_lastKnownPos.x - here.x, 0, _lastKnownPos.z - here.z});
    // The step length's number taken as degrees: one degree per second of game time.
    self.SetRotation(Quat::RotateTowards(self.Rotation(), heading, step));

    if (!hasBeenShot) return;
    const float distance = Vec3::Distance(startingPoint, _lastKnownPos);
    if (distance > 0) {
        bezierTime += step * speed / distance;
    } else {
        // The target stands on the launch point: the curve has no length and ends in this step.
        bezierTime = std::max(bezierTime, std::nextafter(1.0f, 2.0f));
    }
    // Removal happens at the end of the frame, so the flight goes on below meanwhile.
    if (bezierTime > 1) DestroyProjectile(nullptr);
    self.SetPosition(CurvePoint(startingPoint, controlPoint, _lastKnownPos, bezierTime));
}

}  // namespace game
