#include "platform/physics/ShapeTests.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace engine::shape_tests {
namespace {

using std::fabs;

Vec3 Min(Vec3 a, Vec3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
Vec3 Max(Vec3 a, Vec3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
float Get(Vec3 v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

// Bullet's GJK on the shapes' cores; the cores' distance against the margins decides.
bool GjkDistanceOverlap(const Geometry& ga, const btConvexShape& a, const Geometry& gb,
                        const btConvexShape& b) {
    // Both poses come from the geometries, so the result does not depend on the pose held by any
    // Bullet collision object.
    const btTransform ta = WorldTransform(ga), tb = WorldTransform(gb);
    btVector3 guess = tb.getOrigin() - ta.getOrigin();
    // Shapes with the same centre would give GJK a zero start direction, so any fixed axis stands
    // in.
    if (guess.fuzzyZero()) guess = btVector3(1, 0, 0);
    btGjkEpaSolver2::sResults result;
    // Distance leaves the margins out, so they are added here: cores 0.07 apart with margins of
    // 0.04 each overlap, since 0.07 <= 0.08.
    if (btGjkEpaSolver2::Distance(&a, ta, &b, tb, guess, result))
        return result.distance <= a.getMargin() + b.getMargin();
    return true;  // the cores intersect (or touch so closely that GJK cannot tell them apart)
}

bool GjkOverlap(const Geometry& ga, const ShapeRef& sa, const Geometry& gb, const ShapeRef& sb) {
    GjkCounter& counter = Gjk();
    ++counter.calls;
    // Without ticks the clock is not read at all. Whoever sets ticks must set clock too, because
    // it is called without a check.
    if (!counter.ticks) return GjkDistanceOverlap(ga, *sa, gb, *sb);
    std::uint64_t t0 = counter.clock();
    bool result = GjkDistanceOverlap(ga, *sa, gb, *sb);
    *counter.ticks += counter.clock() - t0;
    return result;
}

// Closest points of two segments (after Ericson, Real-Time Collision Detection, 5.1.9).
float SegmentSegmentDistance2(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2) {
    Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = d1.SqrLength(), e = d2.SqrLength(), f = Vec3::Dot(d2, r);
    constexpr float kEps = 1e-12f;
    float s = 0, t = 0;
    // Segments shorter than the epsilon count as points; these branches keep a and e from being
    // divided by when they are near zero.
    if (a <= kEps && e <= kEps) return r.SqrLength();
    if (a <= kEps) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        float c = Vec3::Dot(d1, r);
        if (e <= kEps) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            float b = Vec3::Dot(d1, d2);
            float denom = a * e - b * b;
            // Parallel segments give denom 0. Any s on the first line then serves as a start, so 0
            // is taken and the clamping of t below corrects it.
            s = denom > 0 ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // When the best t lies off the second segment, the nearest end of it is taken and s is
            // solved again for that end. Keeping the old s would give too large a distance.
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    return (p1 + d1 * s - (p2 + d2 * t)).SqrLength();
}

// The box axes must be unit length and perpendicular; then the dot products are plain coordinates
// and distances stay the same in the box's frame.
Vec3 ToBoxLocal(const Geometry& box, Vec3 p) {
    Vec3 d = p - box.center;
    return {Vec3::Dot(d, box.axis[0]), Vec3::Dot(d, box.axis[1]), Vec3::Dot(d, box.axis[2])};
}

// Squared distance from a point in the box's local space to its core box.
float LocalPointBoxDistance2(Vec3 q, Vec3 half) {
    // An axis on which the point lies within the box adds nothing, so a point inside gives 0. With
    // q = (3,0,5) and half = (1,1,1) the excesses are 2, 0 and 4, giving 20.
    float dx = std::max(fabs(q.x) - half.x, 0.0f);
    float dy = std::max(fabs(q.y) - half.y, 0.0f);
    float dz = std::max(fabs(q.z) - half.z, 0.0f);
    return dx * dx + dy * dy + dz * dz;
}

// Whether a segment in the box's local space passes through its core box (slab clipping).
bool LocalSegmentHitsBox(Vec3 a, Vec3 b, Vec3 half) {
    // t0 to t1 is the part of the segment still inside all slabs looked at so far; it only
    // shrinks, and the segment misses once it is empty.
    float t0 = 0, t1 = 1;
    for (int i = 0; i < 3; ++i) {
        float start = Get(a, i), delta = Get(b, i) - start, h = Get(half, i);
        // A segment parallel to the slab cannot be divided by delta: it lies either wholly outside
        // or wholly within, where it sets no limit.
        if (delta == 0) {
            if (fabs(start) > h) return false;
            continue;
        }
        // With start -3, delta 4 and h 1 the segment enters at 0.5 and leaves at 1. A negative
        // delta gives the two in reverse, hence the swap.
        float ta = (-h - start) / delta, tb = (h - start) / delta;
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

bool SphereSphere(const Geometry& s, const Geometry& t) {
    float r = s.radius + t.radius;
    return (s.center - t.center).SqrLength() <= r * r;
}

bool SphereCapsule(const Geometry& s, const Geometry& c) {
    float r = s.radius + c.radius;
    return PointSegmentDistance2(s.center, c.a, c.b) <= r * r;
}

bool CapsuleCapsule(const Geometry& c, const Geometry& d) {
    float r = c.radius + d.radius;
    return SegmentSegmentDistance2(c.a, c.b, d.a, d.b) <= r * r;
}

// The box margin is added to the sphere's radius, so the distance can be taken to the sharp core
// box and the rounded edges come out right.
bool SphereBox(Vec3 center, float radius, const Geometry& box) {
    float r = radius + box.radius;
    return LocalPointBoxDistance2(ToBoxLocal(box, center), box.half) <= r * r;
}

bool CapsuleBox(const Geometry& c, const ShapeRef& sc, const Geometry& box, const ShapeRef& sb) {
    const int closed = CapsuleOverlapsBox(c.a, c.b, c.radius, box);
    if (closed >= 0) return closed != 0;
    return GjkOverlap(c, sc, box, sb);  // the segment passes an edge or corner between its ends
}

// Separating-axis test of two boxes whose extents are grown by `growA` and `growB` (after
// Ericson 4.4.1). The small term added to the rotation's entries keeps near-parallel edges
// from producing a false separation; it only makes the test more cautious.
bool BoxesSeparated(const Geometry& A, const Geometry& B, float growA, float growB) {
    // R holds B's axes in A's frame. Fifteen axes are tried: three of A, three of B and the nine
    // cross products of their edges. One axis with a gap is enough to return true.
    float R[3][3], AbsR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            R[i][j] = Vec3::Dot(A.axis[i], B.axis[j]);
            AbsR[i][j] = fabs(R[i][j]) + 1e-6f;
        }
    Vec3 d = B.center - A.center;
    float t[3] = {Vec3::Dot(d, A.axis[0]), Vec3::Dot(d, A.axis[1]), Vec3::Dot(d, A.axis[2])};
    float ha[3] = {A.half.x, A.half.y, A.half.z}, hb[3] = {B.half.x, B.half.y, B.half.z};
    for (int i = 0; i < 3; ++i) {
        float ra = ha[i] + growA;
        // Reach of B along A's axis i. Growth adds the same amount on any unit axis, as a sphere's
        // radius would. For B with half extents of 1 turned 45 degrees about y, the reach along x
        // is 0.707 + 0.707 = 1.414, so an A of half extent 1 is separated at an offset of 2.5
        // without growth.
        float rb = hb[0] * AbsR[i][0] + hb[1] * AbsR[i][1] + hb[2] * AbsR[i][2] + growB;
        if (fabs(t[i]) > ra + rb) return true;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = ha[0] * AbsR[0][j] + ha[1] * AbsR[1][j] + ha[2] * AbsR[2][j] + growA;
        float rb = hb[j] + growB;
        // The offset is held in A's frame, so R turns it onto B's axis j.
        if (fabs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) > ra + rb) return true;
    }
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // Axis A_i x B_j has length sin(angle); the grown parts scale with it.
            float len = std::sqrt(std::max(0.0f, 1.0f - R[i][j] * R[i][j]));
            float ra = ha[i1] * AbsR[i2][j] + ha[i2] * AbsR[i1][j] + growA * len;
            float rb = hb[j1] * AbsR[i][j2] + hb[j2] * AbsR[i][j1] + growB * len;
            // This is the centre offset projected on the cross product axis, which is not
            // normalised. Both sides carry the same factor, so the comparison still holds.
            if (fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]) > ra + rb) return true;
        }
    }
    return false;
}

// Two runs of the axis test enclose the answer: a gap with the margins added means apart, and no
// gap without them means overlap. Only pairs between the two need GJK.
bool BoxBox(const Geometry& a, const ShapeRef& sa, const Geometry& b, const ShapeRef& sb) {
    if (BoxesSeparated(a, b, a.radius, b.radius)) return false;  // even the sharp grown boxes are apart
    if (!BoxesSeparated(a, b, 0, 0)) return true;                // the cores intersect
    return GjkOverlap(a, sa, b, sb);                             // near the rounded edges
}

}  // namespace

int CapsuleOverlapsBox(Vec3 ca, Vec3 cb, float radius, const Geometry& box) {
    const float r = radius + box.radius;
    const Vec3 a = ToBoxLocal(box, ca), b = ToBoxLocal(box, cb);
    Vec3 lo = Min(a, b), hi = Max(a, b);
    for (int i = 0; i < 3; ++i)
        if (Get(lo, i) - r > Get(box.half, i) || Get(hi, i) + r < -Get(box.half, i)) return 0;
    if (LocalPointBoxDistance2(a, box.half) <= r * r || LocalPointBoxDistance2(b, box.half) <= r * r)
        return 1;
    if (LocalSegmentHitsBox(a, b, box.half)) return 1;
    return -1;
}

// One counter for the whole program, handed out by reference so that a caller can set ticks and
// clock. GjkOverlap only ever adds to it.
GjkCounter& Gjk() {
    static GjkCounter counter;
    return counter;
}

// Mixed pairs share one test for both orders. When the arguments are swapped, each ShapeRef must
// move along with its geometry, or GJK would place a shape with the other's pose.
bool Overlap(const Geometry& a, const ShapeRef& sa, const Geometry& b, const ShapeRef& sb) {
    switch (a.kind) {
        case Kind::Sphere:
            switch (b.kind) {
                case Kind::Sphere: return SphereSphere(a, b);
                case Kind::Capsule: return SphereCapsule(a, b);
                case Kind::Box: return SphereBox(a.center, a.radius, b);
            }
            break;
        case Kind::Capsule:
            switch (b.kind) {
                case Kind::Sphere: return SphereCapsule(b, a);
                case Kind::Capsule: return CapsuleCapsule(a, b);
                case Kind::Box: return CapsuleBox(a, sa, b, sb);
            }
            break;
        case Kind::Box:
            switch (b.kind) {
                case Kind::Sphere: return SphereBox(b.center, b.radius, a);
                case Kind::Capsule: return CapsuleBox(b, sb, a, sa);
                case Kind::Box: return BoxBox(a, sa, b, sb);
            }
            break;
    }
    // Reached only with a kind outside the enum, which counts as no overlap.
    return false;
}

btTransform WorldTransform(const Geometry& g) {
    // btMatrix3x3 takes its values row by row, so the axes end up as columns and local x maps to
    // axis[0].
    btMatrix3x3 basis(g.axis[0].x, g.axis[1].x, g.axis[2].x, g.axis[0].y, g.axis[1].y, g.axis[2].y,
                      g.axis[0].z, g.axis[1].z, g.axis[2].z);
    return btTransform(basis, btVector3(g.center.x, g.center.y, g.center.z));
}

bool OverlapSphere(Vec3 center, float radius, const Geometry& g) {
    switch (g.kind) {
        case Kind::Sphere: return SphereOverlapsSphere(center, radius, g.center, g.radius);
        case Kind::Capsule: return SphereOverlapsCapsule(center, radius, g.a, g.b, g.radius);
        case Kind::Box: return SphereBox(center, radius, g);
    }
    return false;
}

bool PlainCoreBox(const Geometry& g, CoreBox& out) {
    if (g.kind != Kind::Box || !(g.axis[0] == Vec3::Right()) || !(g.axis[1] == Vec3::Up()) ||
        !(g.axis[2] == Vec3::Forward()))
        return false;
    // With these axes the box-local coordinates of a point are its differences from the centre
    // (a product with 0 adds nothing), so the tests compare exact differences with the half
    // extents; rounding the faces inward keeps every point between them inside.
    constexpr float kUp = std::numeric_limits<float>::infinity();
    const float lo[3] = {g.center.x - g.half.x, g.center.y - g.half.y, g.center.z - g.half.z};
    const float hi[3] = {g.center.x + g.half.x, g.center.y + g.half.y, g.center.z + g.half.z};
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(lo[i]) || !std::isfinite(hi[i])) return false;
    if (!std::isfinite(g.radius) || !(g.radius >= 0)) return false;
    out.min = {std::nextafter(lo[0], kUp), std::nextafter(lo[1], kUp), std::nextafter(lo[2], kUp)};
    out.max = {std::nextafter(hi[0], -kUp), std::nextafter(hi[1], -kUp), std::nextafter(hi[2], -kUp)};
    return true;
}

void RefineRayHit(const btCollisionObject& object, const btVector3& origin, const btVector3& direction,
                  btScalar& distance, btVector3& normal) {
    // The object's shape must be a convex one, as the cast is not checked, and direction must have
    // unit length for t to be a distance.
    const auto* shape = static_cast<const btConvexShape*>(object.getCollisionShape());
    const btTransform& xf = object.getWorldTransform();
    // Newton steps on the distance from the ray point to the shape, starting a little before
    // Bullet's hit. Along a line, the distance to a convex shape is convex, so the steps never
    // pass the surface and converge fast.
    btScalar t = btMax(btScalar(0), distance - btMax(btScalar(0.05), distance * btScalar(0.01)));
    btGjkEpaSolver2::sResults result;
    // The outputs are written only on convergence. If 24 steps are not enough, the caller keeps
    // the values it passed in.
    for (int i = 0; i < 24; ++i) {
        btScalar d = btGjkEpaSolver2::SignedDistance(origin + direction * t, 0, shape, xf, result);
        // Written as a negated comparison so that NaN also ends the search.
        if (!(d >= 0) || d == SIMD_INFINITY) return;  // started inside or no answer: keep Bullet's
        btScalar cosine = -direction.dot(result.normal);
        if (d <= btScalar(1e-6)) {
            distance = t;
            normal = result.normal;
            return;
        }
        // cosine is how fast the distance falls per unit along the ray. At zero or below the ray
        // no longer approaches, and a tiny value would throw t far ahead in the division below.
        if (cosine < btScalar(1e-3)) return;  // grazing: no better answer
        // Steps to where the ray meets the plane through the nearest surface point: d = 0.1 at
        // cosine 0.5 moves t on by 0.2.
        t += d / cosine;
    }
}

}  // namespace engine::shape_tests
