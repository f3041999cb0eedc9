#pragma once
#include <cstdint>
#include <iosfwd>

#include "app/MenuPilot.h"

namespace app {

struct HeadlessOptions {
    std::uint64_t seed = 1;
    int frames = -1;  // stop after this many frames; -1: when the match has ended (frameCap at most)
    float frameTime = 1.0f / 60.0f;
    bool stats = false;       // build every frame's draw lists for the null backend and print their figures
    MenuPath path;            // level 0: level 1, unless stayInMenu
    bool stayInMenu = false;  // --menu / --level-selection: pick no level
    static constexpr int kMaxFrames = 60 * 60 * 20;  // twenty minutes of match time
    int frameCap = kMaxFrames;
};

/// Starts the game with no window and no sound at a fixed frame time, from the start-up scene
/// through the menu to the level asked for (pressing its entry through the interface), plays
/// the match with no other input and prints what happened. The same seed prints the same text.
/// Returns the process's exit code (ExitCodes.h); problems go to `err`.
int RunHeadless(const HeadlessOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
