#pragma once
// The engine's one seedable random generator (xoshiro128**; results are the same on every
// platform for the same seed).
#include <cstdint>

namespace engine {

class Random {
public:
    Random() { Seed(0x7011'4EE9ull); }
    explicit Random(std::uint64_t seed) { Seed(seed); }

    void Seed(std::uint64_t seed);
    /// Seeds from the clock (the default for the game; tests and --seed fix it).
    void SeedFromClock();
    std::uint64_t SeedValue() const { return m_seed; }

    std::uint32_t NextU32();
    /// Uniform float in the closed range [min, max] (arguments in either order).
    float Range(float min, float max);
    /// Uniform integer in the half-open range [min, max); `min` when max <= min.
    int Range(int min, int max);
    /// Uniform float in [0, 1].
    float Value();

private:
    std::uint32_t m_s[4];
    std::uint64_t m_seed = 0;
};

}  // namespace engine
