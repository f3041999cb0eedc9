#pragma once
// MinMaxFloat and MinMaxInt: a range between a lower and an upper value, as an authored field
// type. Bounds are neither checked nor ordered: a reversed range is stored as given and
// interpolates backwards. Random values come from the current engine's generator (a fixed
// process-wide one when no engine exists).
#include <cstdint>
#include <utility>

#include "platform/core/Core.h"

namespace DorvanTools {

struct MinMaxFloat {
    ENGINE_RECORD(MinMaxFloat)
public:
    float min = 0;
    float max = 0;

    constexpr MinMaxFloat() = default;
    constexpr MinMaxFloat(float min_, float max_) : min(min_), max(max_) {}

    /// Uniform in [min, max], both ends included.
    float Random() const;
    float Distance() const { return max - min; }
    /// min + clamp(t, 0, 1) × (max − min).
    float Lerp(float t) const;
    /// Where `t` lies in the range, clamped to [0, 1]; 0 for an empty range.
    float InverseLerp(float t) const;

    MinMaxFloat operator+(MinMaxFloat o) const { return {min + o.min, max + o.max}; }
    MinMaxFloat operator-(MinMaxFloat o) const { return {min - o.min, max - o.max}; }
    /// (min + a, max + b).
    MinMaxFloat operator+(std::pair<float, float> ab) const { return {min + ab.first, max + ab.second}; }
    MinMaxFloat operator-(std::pair<float, float> ab) const { return {min - ab.first, max - ab.second}; }
    bool operator==(const MinMaxFloat&) const = default;

    static void Describe(engine::TypeBuilder<MinMaxFloat>& t);
};

struct MinMaxInt {
    ENGINE_RECORD(MinMaxInt)
public:
    std::int32_t min = 0;
    std::int32_t max = 0;

    constexpr MinMaxInt() = default;
    constexpr MinMaxInt(std::int32_t min_, std::int32_t max_) : min(min_), max(max_) {}

    /// Uniform in [min, max), max excluded; min when max <= min.
    std::int32_t Random() const;
    /// max − min, wrapping at 32 bits.
    std::int32_t Distance() const { return Wrap(std::int64_t{max} - min); }
    /// The float interpolation min + clamp(t, 0, 1) × (max − min), truncated toward zero.
    std::int32_t Lerp(float t) const;

    // Sums and differences wrap around at 32 bits (two's complement).
    MinMaxInt operator+(MinMaxInt o) const {
        return {Wrap(std::int64_t{min} + o.min), Wrap(std::int64_t{max} + o.max)};
    }
    MinMaxInt operator-(MinMaxInt o) const {
        return {Wrap(std::int64_t{min} - o.min), Wrap(std::int64_t{max} - o.max)};
    }
    MinMaxInt operator+(std::pair<std::int32_t, std::int32_t> ab) const {
        return *this + MinMaxInt{ab.first, ab.second};
    }
    MinMaxInt operator-(std::pair<std::int32_t, std::int32_t> ab) const {
        return *this - MinMaxInt{ab.first, ab.second};
    }
    bool operator==(const MinMaxInt&) const = default;

    static void Describe(engine::TypeBuilder<MinMaxInt>& t);

private:
    static std::int32_t Wrap(std::int64_t v) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    }
};

}  // namespace DorvanTools
