#pragma once
// Internal to the physics module: exact overlap tests between collider shapes.
//
// Shapes are Bullet's convex shapes with their margins inside the authored size: a box is its
// core box grown by the margin (edges rounded by the margin), a sphere is a point grown by its
// radius, a capsule a segment grown by its radius. Two shapes overlap when the distance
// between their cores is at most the sum of their margins; touching counts.
//
// The tests work on a world-space summary of each shape (Geometry). Sphere and capsule pairs
// and spheres against boxes are decided in closed form, with the same geometry Bullet's own
// special-case algorithms use; for boxes against boxes or capsules, cheap exact accept and
// reject tests settle nearly every case and the rest go to Bullet's GJK on the shapes.
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "platform/math/Math.h"

namespace engine::shape_tests {

enum class Kind : std::uint8_t { Box, Sphere, Capsule };

// One cache line holds what the sphere and capsule tests read (kind, radius, centre, segment);
// boxes read the second one too.
struct alignas(64) Geometry {
    Kind kind = Kind::Sphere;
    float radius = 0;                                             // sphere and capsule radius; box margin
    Vec3 center;                                                  // world centre of the shape
    Vec3 a, b;                                                    // capsule: ends of the core segment
    Vec3 half;                                                    // box: half extents of the core box
    Vec3 axis[3] = {Vec3::Right(), Vec3::Up(), Vec3::Forward()};  // world directions of local x, y, z

    /// World bounds of the shape with its margin.
    void Bounds(Vec3& min, Vec3& max) const {
        // Inline, and every field is read before a bound is written: the pose update calls this
        // right after writing the centre and the ends, which then come from registers instead
        // of loads that wait on those stores (a load spanning two of them cannot take its value
        // from either).
        const Vec3 r{radius, radius, radius};
        Vec3 lo, hi;
        switch (kind) {
            case Kind::Sphere:
                lo = center - r;
                hi = center + r;
                break;
            case Kind::Capsule:
                lo = Vec3{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)} - r;
                hi = Vec3{std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)} + r;
                break;
            case Kind::Box: {
                const float ex = std::fabs(axis[0].x) * half.x + std::fabs(axis[1].x) * half.y +
                                 std::fabs(axis[2].x) * half.z;
                const float ey = std::fabs(axis[0].y) * half.x + std::fabs(axis[1].y) * half.y +
                                 std::fabs(axis[2].y) * half.z;
                const float ez = std::fabs(axis[0].z) * half.x + std::fabs(axis[1].z) * half.y +
                                 std::fabs(axis[2].z) * half.z;
                const Vec3 e{ex + radius, ey + radius, ez + radius};
                lo = center - e;
                hi = center + e;
                break;
            }
        }
        min = lo;
        max = hi;
    }
};

/// A collider's Bullet shape, read only in the rare cases left to GJK (its owner's storage is
/// not touched otherwise).
using ShapeRef = std::unique_ptr<btConvexShape>;

/// True when the two shapes overlap; `sa` and `sb` are their Bullet shapes for the rare cases
/// left to GJK (placed by the geometry).
bool Overlap(const Geometry& a, const ShapeRef& sa, const Geometry& b, const ShapeRef& sb);
/// True when the shape overlaps the sphere (touching counts).
bool OverlapSphere(Vec3 center, float radius, const Geometry& g);
/// Overlap's closed forms for a capsule (core `a` to `b`, `radius`) against a box: 1 touching,
/// 0 not, -1 when the answer takes Overlap's GJK on the full summaries.
int CapsuleOverlapsBox(Vec3 a, Vec3 b, float radius, const Geometry& box);

/// The core box of a box whose axes are exactly the world axes, its faces rounded inward to the
/// next float: every point between `min` and `max` lies in the core box in exact arithmetic.
struct CoreBox {
    Vec3 min, max;
};
/// True, with its core box in `out`, when `g` is a box whose axes are exactly the world axes
/// and whose centre, core and margin are finite.
bool PlainCoreBox(const Geometry& g, CoreBox& out);
/// A quick exact accept of a sphere (`a` == `b`, its centre) or a capsule (`a` to `b`, its
/// core segment) of `radius` against a box with that core box: true when one of the two points
/// lies in the core box, so that Overlap reports touching (the cores' distance is 0). False
/// says nothing.
inline bool EndInCoreBox(Vec3 a, Vec3 b, float radius, const CoreBox& box) {
    auto inside = [&box](Vec3 p) {
        return p.x >= box.min.x && p.x <= box.max.x && p.z >= box.min.z && p.z <= box.max.z &&
               p.y >= box.min.y && p.y <= box.max.y;
    };
    return radius >= 0 && (inside(a) || inside(b));
}

inline float PointSegmentDistance2(Vec3 p, Vec3 a, Vec3 b) {
    Vec3 ab = b - a;
    float len2 = ab.SqrLength();
    float t = len2 > 0 ? std::clamp(Vec3::Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return (a + ab * t - p).SqrLength();
}
/// The sphere and capsule cases of OverlapSphere, for callers that keep the shape apart.
inline bool SphereOverlapsSphere(Vec3 center, float radius, Vec3 other, float otherRadius) {
    float r = radius + otherRadius;
    return (center - other).SqrLength() <= r * r;
}
inline bool SphereOverlapsCapsule(Vec3 center, float radius, Vec3 a, Vec3 b, float capsuleRadius) {
    float r = radius + capsuleRadius;
    return PointSegmentDistance2(center, a, b) <= r * r;
}
/// Counts the pairs left to Bullet's GJK, and their time in `ticks` units when `ticks` is set
/// (profiling; main thread).
struct GjkCounter {
    std::uint64_t calls = 0;
    std::uint64_t* ticks = nullptr;
    std::uint64_t (*clock)() = nullptr;
};
GjkCounter& Gjk();

/// The shape's world transform as Bullet takes it.
btTransform WorldTransform(const Geometry& g);

/// Sharpens a ray hit that Bullet's convex cast reports to within a few millimetres:
/// `distance` (along the unit `direction`) and `normal` come in as Bullet's and leave as the
/// exact ones for the same shape with its margins. Keeps them when no better answer is found.
void RefineRayHit(const btCollisionObject& object, const btVector3& origin, const btVector3& direction,
                  btScalar& distance, btVector3& normal);

}  // namespace engine::shape_tests
