/*
 * Computes the interpolation, stepping and angle helpers for vectors, quaternions, colours and
 * plain floats, holding no state between calls. AngleAxis is the base that Euler, Vec3::Slerp and
 * the half-turn case of FromToRotation build on. LookRotation normalises its direction and goes
 * through FromBasis, or through FromToRotation when `up` yields no side axis. Quat::Slerp and
 * RotateTowards share SlerpUnclamped and differ in how they choose t. Cosines are bounded before
 * acos, since rounding just past 1 would give NaN.
 */
#include "platform/math/Math.h"

#include <algorithm>

namespace engine {

using math::kDeg2Rad;
using math::kNormalizeEpsilon;
using math::kRad2Deg;

Vec3 Vec3::Lerp(Vec3 a, Vec3 b, float t) { return LerpUnclamped(a, b, math::Clamp01(t)); }

Vec3 Vec3::MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
    Vec3 delta = target - current;
    float dist = delta.Length();
    // The zero test matters when maxDelta is negative: the division below would otherwise be 0 /
    // 0.
    if (dist <= maxDelta || dist == 0.0f) return target;
    return current + delta / dist * maxDelta;
}

float Vec3::Angle(Vec3 a, Vec3 b) {
    float denom = std::sqrt(a.SqrLength() * b.SqrLength());
    if (denom < 1e-15f) return 0.0f;
    return std::acos(math::Clamp(Dot(a, b) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

Vec3 Vec3::ProjectOnPlane(Vec3 v, Vec3 n) {
    float sq = n.SqrLength();
    if (sq < 1e-15f) return v;
    // Dividing by the squared length lets `n` have any length, not just 1.
    return v - n * (Dot(v, n) / sq);
}

// Turns the direction and blends the length separately: (2,0,0) to (0,4,0) at t = 0.5 turns 45
// degrees and has length 3, about (2.12, 2.12, 0).
Vec3 Vec3::Slerp(Vec3 a, Vec3 b, float t) {
    t = math::Clamp01(t);
    float la = a.Length(), lb = b.Length();
    if (la < kNormalizeEpsilon || lb < kNormalizeEpsilon) return LerpUnclamped(a, b, t);
    Vec3 da = a / la, db = b / lb;
    float angle = std::acos(math::Clamp(Dot(da, db), -1.0f, 1.0f));
    if (angle < 1e-6f) return LerpUnclamped(a, b, t);
    Vec3 axis = Cross(da, db);
    if (axis.SqrLength() < 1e-12f) {
        // Opposite directions: any perpendicular axis gives a valid half-turn path.
        axis = Cross(da, std::fabs(da.x) < 0.9f ? Vec3::Right() : Vec3::Up());
    }
    Vec3 dir = Quat::AngleAxis(angle * t * kRad2Deg, axis) * da;
    return dir * math::LerpUnclamped(la, lb, t);
}

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
    Vec3 n = axis.Normalized();
    // A zero axis would leave only cos(half) in w, which is not a unit quaternion.
    if (n == Vec3{}) return Identity();
    float half = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::Euler(float pitch, float yaw, float roll) {
    Quat qx = AngleAxis(pitch, Vec3::Right());
    Quat qy = AngleAxis(yaw, Vec3::Up());
    Quat qz = AngleAxis(roll, Vec3::Forward());
    return qy * qx * qz;
}

namespace {
float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    // fmod keeps the sign of its input, so -90 becomes 270 here. A tiny negative value can round
    // up to exactly 360, which the next test turns into 0.
    if (d < 0) d += 360.0f;
    if (d >= 360.0f) d -= 360.0f;
    return d;
}

// Needs unit, mutually perpendicular axes. Each branch solves first for a component that is well
// away from zero, as s is four times that component and divides the others. A half-turn about y
// has trace -1, takes the m11 branch with s = 4 and gives (0, 1, 0, 0).
Quat FromBasis(Vec3 r, Vec3 u, Vec3 f) {
    // Columns of the rotation matrix are the right, up and forward axes.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quat q;
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}
}  // namespace

Vec3 Quat::EulerAngles() const {
    // Rotation matrix entries of R = Ry(yaw) * Rx(pitch) * Rz(roll).
    float m02 = 2 * (x * z + w * y);
    float m22 = 1 - 2 * (x * x + y * y);
    float m12 = 2 * (y * z - w * x);
    float m10 = 2 * (x * y + w * z);
    float m11 = 1 - 2 * (x * x + z * z);
    float sinPitch = math::Clamp(-m12, -1.0f, 1.0f);
    // asin covers only -90 to 90, so steeper pitches return as an equivalent triple: Euler(100, 0,
    // 0) reads back as about (80, 180, 180).
    float pitch = std::asin(sinPitch);
    float yaw, roll;
    if (std::fabs(sinPitch) < 0.99999f) {
        yaw = std::atan2(m02, m22);
        roll = std::atan2(m10, m11);
    } else {
        // Gimbal lock: roll folds into yaw.
        float m00 = 1 - 2 * (y * y + z * z);
        float m20 = 2 * (x * z - w * y);
        // Only the combined turn is recoverable here: Euler(90, 30, 10) reads back as about (90,
        // 20, 0).
        yaw = std::atan2(-m20, m00);
        roll = 0;
    }
    return {Wrap360(pitch * kRad2Deg), Wrap360(yaw * kRad2Deg), Wrap360(roll * kRad2Deg)};
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) { return LookRotationNormalized(forward.Normalized(), up); }

Quat Quat::LookRotationNormalized(Vec3 f, Vec3 up) {
    if (f == Vec3{}) return Identity();
    Vec3 r = Vec3::Cross(up, f);
    // Also reached when `up` is zero; normalising r would then give no usable side axis.
    if (r.SqrLength() < 1e-12f) return FromToRotation(Vec3::Forward(), f);
    r = r.Normalized();
    Vec3 u = Vec3::Cross(f, r);
    return FromBasis(r, u, f);
}

Quat Quat::FromToRotation(Vec3 from, Vec3 to) {
    Vec3 a = from.Normalized(), b = to.Normalized();
    if (a == Vec3{} || b == Vec3{}) return Identity();
    float d = Vec3::Dot(a, b);
    if (d > 0.999999f) return Identity();
    // For opposite directions the cross product and 1 + d both vanish, so a half-turn about a
    // perpendicular axis is built instead.
    if (d < -0.999999f) {
        Vec3 axis = Vec3::Cross(a, Vec3::Right());
        if (axis.SqrLength() < 1e-6f) axis = Vec3::Cross(a, Vec3::Up());
        return AngleAxis(180.0f, axis);
    }
    Vec3 c = Vec3::Cross(a, b);
    // The cross product has length sin and w is 1 + cos, which normalise to the half-angle form
    // without trigonometry. Forward to right gives (0, 1, 0, 1), a 90 degree yaw.
    return Quat{c.x, c.y, c.z, 1 + d}.Normalized();
}

float Quat::Angle(Quat a, Quat b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped.
    float d = std::min(std::fabs(Dot(a, b)), 1.0f);
    return d > 0.999999f ? 0.0f : 2.0f * std::acos(d) * kRad2Deg;
}

Quat Quat::Lerp(Quat a, Quat b, float t) {
    t = math::Clamp01(t);
    float sign = Dot(a, b) < 0 ? -1.0f : 1.0f;
    Quat q{a.x + (b.x * sign - a.x) * t, a.y + (b.y * sign - a.y) * t, a.z + (b.z * sign - a.z) * t,
           a.w + (b.w * sign - a.w) * t};
    return q.Normalized();
}

namespace {
Quat SlerpUnclamped(Quat a, Quat b, float t) {
    float d = Quat::Dot(a, b);
    // Negating b keeps its rotation but selects the shorter arc.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Close to d = 1 the sine below approaches zero, so a normalised linear blend replaces the
    // division.
    if (d > 0.9995f) {
        Quat q{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
        return q.Normalized();
    }
    float theta = std::acos(math::Clamp(d, -1.0f, 1.0f));
    float s = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .Normalized();
}
}  // namespace

Quat Quat::Slerp(Quat a, Quat b, float t) { return SlerpUnclamped(a, b, math::Clamp01(t)); }

Quat Quat::RotateTowards(Quat from, Quat to, float maxDegrees) {
    float angle = Angle(from, to);
    // Avoids dividing by zero, and snaps to the target once Angle reports 0, whatever maxDegrees
    // is.
    if (angle == 0.0f) return to;
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}

Color Color::Lerp(Color a, Color b, float t) {
    t = math::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color32 Color32::FromColor(Color c) {
    // Clamping first keeps the rounded value within a byte; 0.5 becomes 127.5 and rounds to 128.
    auto ch = [](float v) { return static_cast<std::uint8_t>(std::lround(math::Clamp01(v) * 255.0f)); };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

namespace math {

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float Repeat(float t, float length) {
    if (length == 0) return 0;
    // floor rather than truncation wraps negatives upwards: -30 with length 360 gives 330.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.0f);
    // From 10 to 350 the wrapped difference is 340, which becomes -20; exactly 180 stays positive.
    return d > 180.0f ? d - 360.0f : d;
}

float PingPong(float t, float length) {
    t = Repeat(t, length * 2);
    // With length 3, t = 4 is one past the peak and gives 2.
    return length - std::fabs(t - length);
}

bool Approximately(float a, float b) {
    // The tolerance grows with the larger magnitude, about 0.001 at 1000, and has a floor of 1e-7
    // for values near zero.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-7f);
}

}  // namespace math
}  // namespace engine
