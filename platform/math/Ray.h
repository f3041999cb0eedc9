#pragma once
// A half-line in world space: cameras make them, physics casts them.
#include "platform/math/Vector.h"

namespace engine {

/// A half-line from `origin` along `direction` (unit length).
struct Ray {
    Vec3 origin;
    Vec3 direction = Vec3::Forward();

    Vec3 PointAt(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
