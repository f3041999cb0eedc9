#pragma once
// Internal to the physics module: exact overlap tests between collider shapes.
//
// Shapes are Bullet's convex shapes with their margins inside the authored size: a box is its
// core box grown by the margin (edges rounded by the margin), a sphere is a point grown by its
// radius, a capsule a segment grown by its radius. Two shapes overlap when the distance
// between them is 0 or less, that is when the distance between their cores is at most the sum
// of their margins; touching counts.
#include <btBulletCollisionCommon.h>

namespace engine::shape_tests {

/// True when the two objects' shapes overlap at their current world transforms.
bool Overlap(const btCollisionObject& a, const btCollisionObject& b);
/// True when the object's shape overlaps the sphere (touching counts).
bool OverlapSphere(const btVector3& center, btScalar radius, const btCollisionObject& object);

}  // namespace engine::shape_tests
