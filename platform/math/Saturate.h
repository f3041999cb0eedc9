#pragma once
// Integer sums over authored data: they stop at the type's limits instead of wrapping.
#include <cstdint>
#include <limits>

namespace engine {

/// a + b, held to [INT32_MIN, INT32_MAX].
constexpr std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b) {
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(sum);
}

}  // namespace engine
