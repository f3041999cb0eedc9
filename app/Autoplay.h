#pragma once
// `tollkeep autoplay`: the bot plays levels headless, one match per level and seed, each from
// the start-up scene through the menu (every level open, as --unlock-all) on a fresh engine and,
// unless a data folder is named, a fresh store in memory. It prints one line per match and a
// summary per level; it can record the run for `tollkeep --replay` and write a balance report.
#include <cstdint>
#include <iosfwd>
#include <string>

#include "app/HeadlessRunner.h"
#include "app/WindowRunner.h"
#include "game/autoplay/AutoPlayer.h"

namespace app {

struct AutoplayOptions {
    int level = 1;
    bool allLevels = false;  // every shipped level, from 1
    std::uint64_t firstSeed = 1, lastSeed = 1;
    game::AutoPlayer::Strategy strategy = game::AutoPlayer::Strategy::Greedy;
    std::string recordFile;  // --record: the replay file to write
    std::string reportDir;   // --report: the folder of balance.csv and balance.png
    int frameCap = HeadlessOptions::kMaxFrames;
};

/// Plays the run; returns the exit code (ExitCodes.h).
int RunAutoplay(const AutoplayOptions& options, std::ostream& out, std::ostream& err);

/// Where a replay plays: headless, or drawn offscreen or in a window (the window runner's).
struct ReplayOptions {
    std::string file;
    bool headless = true;
    WindowRunOptions window;  // without headless: offscreen, gles; the rest is the replay's
};

/// Plays a recorded run back and prints what the recording run printed.
int RunReplay(const ReplayOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
