#pragma once
// 4×4 matrices for the renderer: column-major (m[column * 4 + row]), as GL reads them.
// Projections map the engine's camera space (x right, y up, z forward, see Camera.h) to GL's
// clip space (depth -1 at the near plane, +1 at the far one).
#include <array>

#include "platform/math/Math.h"

namespace engine {

struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 Identity() { return {}; }
    float& At(int row, int column) { return m[static_cast<std::size_t>(column * 4 + row)]; }
    float At(int row, int column) const { return m[static_cast<std::size_t>(column * 4 + row)]; }

    Mat4 operator*(const Mat4& o) const {
        Mat4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += At(row, k) * o.At(k, c);
                r.At(row, c) = s;
            }
        return r;
    }
    /// (x, y, z, w) of M · (p, 1).
    std::array<float, 4> Transform(Vec3 p) const {
        std::array<float, 4> out{};
        for (int row = 0; row < 4; ++row)
            out[static_cast<std::size_t>(row)] =
                At(row, 0) * p.x + At(row, 1) * p.y + At(row, 2) * p.z + At(row, 3);
        return out;
    }

    /// Camera space → clip space for a vertical field of view (degrees) and aspect (w / h).
    static Mat4 Perspective(float fovDegrees, float aspect, float nearPlane, float farPlane) {
        const float f = 1.0f / std::tan(fovDegrees * 0.5f * math::kDeg2Rad);
        Mat4 r;
        r.m.fill(0);
        r.At(0, 0) = f / aspect;
        r.At(1, 1) = f;
        r.At(2, 2) = (farPlane + nearPlane) / (farPlane - nearPlane);
        r.At(2, 3) = -2.0f * farPlane * nearPlane / (farPlane - nearPlane);
        r.At(3, 2) = 1;  // w = distance in front of the camera
        return r;
    }
    /// Camera space → clip space for a box [left, right] × [bottom, top] × [near, far].
    static Mat4 Orthographic(float left, float right, float bottom, float top, float nearPlane,
                             float farPlane) {
        Mat4 r;
        r.At(0, 0) = 2.0f / (right - left);
        r.At(1, 1) = 2.0f / (top - bottom);
        r.At(2, 2) = 2.0f / (farPlane - nearPlane);
        r.At(0, 3) = -(right + left) / (right - left);
        r.At(1, 3) = -(top + bottom) / (top - bottom);
        r.At(2, 3) = -(farPlane + nearPlane) / (farPlane - nearPlane);
        return r;
    }
    /// World space → camera space for a camera at `position` turned by `rotation`.
    static Mat4 View(Vec3 position, Quat rotation) {
        const Quat inv = Quat::Inverse(rotation);
        const Vec3 x = inv * Vec3::Right(), y = inv * Vec3::Up(), z = inv * Vec3::Forward();
        const Vec3 t = inv * (-position);
        Mat4 r;
        r.At(0, 0) = x.x, r.At(1, 0) = x.y, r.At(2, 0) = x.z;
        r.At(0, 1) = y.x, r.At(1, 1) = y.y, r.At(2, 1) = y.z;
        r.At(0, 2) = z.x, r.At(1, 2) = z.y, r.At(2, 2) = z.z;
        r.At(0, 3) = t.x, r.At(1, 3) = t.y, r.At(2, 3) = t.z;
        return r;
    }
};

}  // namespace engine
