/*
 * Implements random picks, interpolation and field registration for a float range and an integer
 * range. Both Random methods draw from the shared detail::Generator, and the interpolations clamp
 * with Clamp01.
 */
#include "toolkit/MinMax.h"

#include <cmath>

#include "platform/math/Math.h"
#include "toolkit/detail/Generator.h"

namespace DorvanTools {
using detail::Generator;

ENGINE_DEFINE_TYPE(MinMaxFloat)
ENGINE_DEFINE_TYPE(MinMaxInt)

void MinMaxFloat::Describe(engine::TypeBuilder<MinMaxFloat>& t) {
    t.Field("min", &MinMaxFloat::min).Field("max", &MinMaxFloat::max);
}

float MinMaxFloat::Random() const { return Generator().Range(min, max); }

float MinMaxFloat::Lerp(float t) const { return min + engine::math::Clamp01(t) * (max - min); }

float MinMaxFloat::InverseLerp(float t) const {
    // Avoids dividing by zero. A reversed range still works: for 10 to 0, 2.5 gives -7.5 / -10 =
    // 0.75.
    if (min == max) return 0;
    return engine::math::Clamp01((t - min) / (max - min));
}

void MinMaxInt::Describe(engine::TypeBuilder<MinMaxInt>& t) {
    t.Field("min", &MinMaxInt::min).Field("max", &MinMaxInt::max);
}

std::int32_t MinMaxInt::Random() const { return Generator().Range(min, max); }

std::int32_t MinMaxInt::Lerp(float t) const {
    const float a = static_cast<float>(min);
    const float b = static_cast<float>(max);
    const float v = a + engine::math::Clamp01(t) * (b - a);
    // Bounds near the ends of the 32-bit range round to floats just outside it; truncating those
    // must not overflow.
    if (!(v < 2147483648.0f)) return INT32_MAX;
    // The lower bound is exact as a float and fits, so only smaller values are caught. A NaN has
    // already failed the comparison above and become INT32_MAX.
    if (v < -2147483648.0f) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

}  // namespace DorvanTools
