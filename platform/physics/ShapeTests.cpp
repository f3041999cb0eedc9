#include "platform/physics/ShapeTests.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

namespace engine::shape_tests {
namespace {

bool ConvexOverlap(const btConvexShape* a, const btTransform& ta, const btConvexShape* b, const btTransform& tb) {
    btVector3 guess = tb.getOrigin() - ta.getOrigin();
    if (guess.fuzzyZero()) guess = btVector3(1, 0, 0);
    btGjkEpaSolver2::sResults result;
    // Distance() works on the cores (shapes without margins) and fails when the cores
    // intersect, which is an overlap in any case.
    if (btGjkEpaSolver2::Distance(a, ta, b, tb, guess, result))
        return result.distance <= a->getMargin() + b->getMargin();
    // GJK_Failed means the cores are (nearly) touching: within the margins.
    return true;
}

}  // namespace

bool Overlap(const btCollisionObject& a, const btCollisionObject& b) {
    return ConvexOverlap(static_cast<const btConvexShape*>(a.getCollisionShape()), a.getWorldTransform(),
                         static_cast<const btConvexShape*>(b.getCollisionShape()), b.getWorldTransform());
}

bool OverlapSphere(const btVector3& center, btScalar radius, const btCollisionObject& object) {
    btSphereShape sphere(radius);
    btTransform t(btQuaternion::getIdentity(), center);
    return ConvexOverlap(&sphere, t, static_cast<const btConvexShape*>(object.getCollisionShape()),
                         object.getWorldTransform());
}

void RefineRayHit(const btCollisionObject& object, const btVector3& origin, const btVector3& direction,
                  btScalar& distance, btVector3& normal) {
    const auto* shape = static_cast<const btConvexShape*>(object.getCollisionShape());
    const btTransform& xf = object.getWorldTransform();
    // Newton steps on the distance from the ray point to the shape, starting a little before
    // Bullet's hit. Along a line, the distance to a convex shape is convex, so the steps never
    // pass the surface and converge fast.
    btScalar t = btMax(btScalar(0), distance - btMax(btScalar(0.05), distance * btScalar(0.01)));
    btGjkEpaSolver2::sResults result;
    for (int i = 0; i < 24; ++i) {
        btScalar d = btGjkEpaSolver2::SignedDistance(origin + direction * t, 0, shape, xf, result);
        if (!(d >= 0) || d == SIMD_INFINITY) return;  // started inside or no answer: keep Bullet's
        btScalar cosine = -direction.dot(result.normal);
        if (d <= btScalar(1e-6)) {
            distance = t;
            normal = result.normal;
            return;
        }
        if (cosine < btScalar(1e-3)) return;  // grazing: no better answer
        t += d / cosine;
    }
}

}  // namespace engine::shape_tests
