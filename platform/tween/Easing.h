#pragma once
// Easing curves: maps progress t in [0, 1] to an eased fraction, 0 at t = 0 and 1 at t = 1.
// Back and elastic curves overshoot in between; every curve ends exactly at 1.
#include <cstdint>

namespace engine {

struct EnumInfo;

enum class Ease : std::uint8_t {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

/// The curve every tween uses unless it is given another.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

/// The eased fraction at progress `t` (clamped to [0, 1]).
float Evaluate(Ease ease, float t);

/// Names of the curves, so that an ease can be an authored field.
const EnumInfo& DescribeEnum(Ease);

}  // namespace engine
