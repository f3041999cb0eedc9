#pragma once
#include <cmath>

#include "platform/math/Vector.h"

namespace engine {

/// Unit quaternion rotation (w + xi + yj + zk). Rotations compose right to left:
/// (a * b) * v rotates v by b first, then by a.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quat Identity() { return {0, 0, 0, 1}; }
    /// Rotation of `degrees` about `axis` (normalised here).
    static Quat AngleAxis(float degrees, Vec3 axis);
    /// Euler angles in degrees: x pitch, y yaw, z roll. Applied roll first, then pitch, then
    /// yaw (q = yaw * pitch * roll), so yaw always turns about world up.
    static Quat Euler(float pitch, float yaw, float roll);
    static Quat Euler(Vec3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
    /// Euler angles in degrees, each in [0, 360), inverse of Euler().
    Vec3 EulerAngles() const;
    /// Rotation whose forward (+z) axis points along `forward` and whose up axis is as close
    /// to `up` as possible. A zero direction gives the identity; a direction parallel to `up`
    /// keeps a stable fallback up axis.
    static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());
    /// LookRotation(v, up) for `normalized` = v.Normalized(), bit for bit: for callers that
    /// normalised the direction already (to test it for zero), one normalisation fewer.
    static Quat LookRotationNormalized(Vec3 normalized, Vec3 up = Vec3::Up());
    /// Rotation taking direction `from` onto direction `to`.
    static Quat FromToRotation(Vec3 from, Vec3 to);

    static constexpr float Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    /// Angle in degrees between two rotations: 2·acos(min(|dot|, 1)), and 0 above |dot| 0.999999.
    static float Angle(Quat a, Quat b);
    /// Normalised linear interpolation along the shorter arc; t clamped to [0, 1].
    static Quat Lerp(Quat a, Quat b, float t);
    /// Spherical interpolation along the shorter arc; t clamped to [0, 1].
    static Quat Slerp(Quat a, Quat b, float t);
    /// Rotates `from` towards `to` by at most `maxDegrees`, never overshooting.
    static Quat RotateTowards(Quat from, Quat to, float maxDegrees);
    static Quat Inverse(Quat q) { return {-q.x, -q.y, -q.z, q.w}; }

    // Inline: every world transform goes through these.
    Quat Normalized() const {
        const float squares = x * x + y * y + z * z + w * w;
        // A unit length to the last bit divides by exactly 1: the same values, without the
        // square root and the divisions (identity rotations under identity parents, mostly).
        if (squares == 1.0f) return *this;
        float len = std::sqrt(squares);
        if (len < 1e-12f) return Identity();
        return {x / len, y / len, z / len, w / len};
    }
    constexpr Quat operator*(Quat o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    constexpr Vec3 operator*(Vec3 v) const {
        // v' = v + 2w(q×v) + 2 q×(q×v)
        Vec3 q{x, y, z};
        Vec3 t = Vec3::Cross(q, v) * 2.0f;
        return v + t * w + Vec3::Cross(q, t);
    }
    constexpr bool operator==(const Quat&) const = default;
};

}  // namespace engine
