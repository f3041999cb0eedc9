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

}  // namespace engine::shape_tests
