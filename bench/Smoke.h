#pragma once
// The benchmark smoke run (scripts/bench-smoke.sh, part of `make test`) sets
// TOLLKEEP_BENCH_SMOKE=1: every benchmark then runs its body at a small size, so that a
// sanitizer build goes through all of them in seconds. Figures of such a run mean nothing.
#include <algorithm>
#include <cstdlib>

namespace bench {

inline bool Smoke() {
    static const bool smoke = [] {
        const char* v = std::getenv("TOLLKEEP_BENCH_SMOKE");
        return v && *v && *v != '0';
    }();
    return smoke;
}

/// `full` normally; in the smoke run a tenth of it, at least `least`.
inline long Size(long full, long least = 10) { return Smoke() ? std::max(least, full / 10) : full; }
/// `seconds` normally; in the smoke run as little as possible.
inline double MinTime(double seconds) { return Smoke() ? 1e-6 : seconds; }

}  // namespace bench
