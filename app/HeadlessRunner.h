#pragma once
#include <cstdint>
#include <iosfwd>

namespace app {

struct HeadlessOptions {
    std::uint64_t seed = 1;
    int frames = 600;
    float frameTime = 1.0f / 60.0f;
    bool stats = false;  // build every frame's draw lists for the null backend and print their figures
};

/// Runs the demo with no window and no sound at a fixed frame time and prints what happened.
/// The same seed prints the same text.
int RunHeadless(const HeadlessOptions& options, std::ostream& out);

}  // namespace app
