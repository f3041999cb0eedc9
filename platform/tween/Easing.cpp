/*
 * Turns linear progress into eased progress with one closed formula per curve, keeping no state
 * between calls. Evaluate clamps the input, settles both ends itself and then picks the formula,
 * so the bounce and elastic helpers are reached only for progress strictly between 0 and 1. Only
 * the "out" form of those two is written out; the "in" and "in-out" forms mirror it. DescribeEnum
 * supplies the table that pairs each curve's name with its number.
 */
#include "platform/tween/Easing.h"

#include <cmath>

#include "platform/core/ValueType.h"
#include "platform/math/Math.h"

namespace engine {
namespace {

constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;

// Four parabolas of equal steepness that meet at 1. The first reaches 1 at t = 1 / 2.75, since
// 7.5625 is 2.75 squared; the later ones dip to 0.75, 0.9375 and 0.984375 at their middles.
float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// At t = 0 the sine is -1, giving 0. At t = 1 the formula gives about 1.0005, so the exact end
// depends on Evaluate returning early.
float OutElastic(float t) {
    constexpr float c = (2 * math::kPi) / 3;
    return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c) + 1;
}

}  // namespace

float Evaluate(Ease ease, float t) {
    t = math::Clamp01(t);
    // The ends are exact for every curve: a finished tween lands on its end value.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    const float pi = math::kPi;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: {
            float u = 1 - t;
            return 1 - u * u * u;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4 * t * t * t;
            float u = 1 - t;
            return 1 - 4 * u * u * u;
        }
        case Ease::InSine: return 1 - std::cos(t * pi / 2);
        case Ease::OutSine: return std::sin(t * pi / 2);
        case Ease::InOutSine: return -(std::cos(pi * t) - 1) / 2;
        case Ease::InBack: return t * t * ((kBack + 1) * t - kBack);
        case Ease::OutBack: {
            float u = t - 1;
            return 1 + u * u * ((kBack + 1) * u + kBack);
        }
        // Both halves give 0.5 at t = 0.5, so the curve has no jump there.
        case Ease::InOutBack: {
            if (t < 0.5f) {
                float u = 2 * t;
                return u * u * ((kBackInOut + 1) * u - kBackInOut) / 2;
            }
            float u = 2 * t - 2;
            return (u * u * ((kBackInOut + 1) * u + kBackInOut) + 2) / 2;
        }
        // An "in" curve is the "out" curve turned half a circle: progress and result are both
        // flipped.
        case Ease::InElastic: return 1 - OutElastic(1 - t);
        case Ease::OutElastic: return OutElastic(t);
        case Ease::InOutElastic:
            return t < 0.5f ? (1 - OutElastic(1 - 2 * t)) / 2 : (1 + OutElastic(2 * t - 1)) / 2;
        case Ease::InBounce: return 1 - OutBounce(1 - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    }
    // Reached only by a value outside the enumerators, which then behaves as Linear.
    return t;
}

// The argument only selects the overload. The numbers must follow the enumerator order in
// Easing.h.
const EnumInfo& DescribeEnum(Ease) {
    static const EnumInfo info{"Ease",
                               {{"Linear", 0},
                                {"InQuad", 1},
                                {"OutQuad", 2},
                                {"InOutQuad", 3},
                                {"InCubic", 4},
                                {"OutCubic", 5},
                                {"InOutCubic", 6},
                                {"InSine", 7},
                                {"OutSine", 8},
                                {"InOutSine", 9},
                                {"InBack", 10},
                                {"OutBack", 11},
                                {"InOutBack", 12},
                                {"InElastic", 13},
                                {"OutElastic", 14},
                                {"InOutElastic", 15},
                                {"InBounce", 16},
                                {"OutBounce", 17},
                                {"InOutBounce", 18}}};
    return info;
}

}  // namespace engine
