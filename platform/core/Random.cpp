/*
 * Produces repeatable numbers from 128 bits of state filled from a 64-bit seed. Value and both
 * Range overloads take at most one NextU32 draw per call, so the order and number of calls decide
 * what later calls return.
 */
#include "platform/core/Random.h"

#include <chrono>

namespace engine {
namespace {
std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

void Random::Seed(std::uint64_t seed) {
    m_seed = seed;
    // SplitMix advances x on each call, so the two calls give different halves of the state.
    std::uint64_t x = seed;
    std::uint64_t a = SplitMix(x), b = SplitMix(x);
    m_s[0] = static_cast<std::uint32_t>(a);
    m_s[1] = static_cast<std::uint32_t>(a >> 32);
    m_s[2] = static_cast<std::uint32_t>(b);
    m_s[3] = static_cast<std::uint32_t>(b >> 32);
}

void Random::SeedFromClock() {
    Seed(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
         static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
}

std::uint32_t Random::NextU32() {
    std::uint32_t result = Rotl(m_s[1] * 5, 7) * 9;
    std::uint32_t t = m_s[1] << 9;
    m_s[2] ^= m_s[0];
    m_s[3] ^= m_s[1];
    m_s[1] ^= m_s[2];
    m_s[0] ^= m_s[3];
    m_s[2] ^= t;
    m_s[3] = Rotl(m_s[3], 11);
    return result;
}

float Random::Value() {
    // 24 random bits over 2^24 - 1 so that both ends of [0, 1] are reachable.
    return static_cast<float>(NextU32() >> 8) / 16777215.0f;
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

int Random::Range(int min, int max) {
    // Returns before drawing, so an empty range leaves the sequence where it was.
    if (max <= min) return min;
    // Widened before subtracting, as the span of the full int range does not fit in an int.
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Lemire's multiply-shift: unbiased enough for spans far below 2^32.
    std::uint64_t r = (static_cast<std::uint64_t>(NextU32()) * span) >> 32;
    // With min 10 and max 14 the span is 4: a draw of 0x80000000 gives r = 2 and returns 12, and
    // the largest draw gives 13.
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(r));
}

}  // namespace engine
