#pragma once
#include <cstdint>
#include <iosfwd>

namespace app {

struct HeadlessOptions {
    std::uint64_t seed = 1;
    int frames = -1;  // stop after this many frames; -1: when the match has ended (kMaxFrames at most)
    float frameTime = 1.0f / 60.0f;
    bool stats = false;  // build every frame's draw lists for the null backend and print their figures
    static constexpr int kMaxFrames = 60 * 60 * 20;  // twenty minutes of match time
};

/// Plays the match with no window and no sound at a fixed frame time, with no input, and prints
/// what happened. The same seed prints the same text.
int RunHeadless(const HeadlessOptions& options, std::ostream& out);

}  // namespace app
