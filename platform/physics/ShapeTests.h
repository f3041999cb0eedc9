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

/// Sharpens a ray hit that Bullet's convex cast reports to within a few millimetres:
/// `distance` (along the unit `direction`) and `normal` come in as Bullet's and leave as the
/// exact ones for the same shape with its margins. Keeps them when no better answer is found.
void RefineRayHit(const btCollisionObject& object, const btVector3& origin, const btVector3& direction,
                  btScalar& distance, btVector3& normal);

}  // namespace engine::shape_tests
