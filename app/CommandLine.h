#pragma once
// The executables' command line: what each option means, how it is read and checked. Every
// problem is found here, before any work starts, with a message naming the option.
#include <iosfwd>
#include <string>

#include "app/Autoplay.h"
#include "app/HeadlessRunner.h"
#include "app/WindowRunner.h"

namespace app {

struct CommandLine {
    enum class Mode { Window, Headless, Check, Help, Autoplay, Replay };
    Mode mode = Mode::Window;
    HeadlessOptions headless;
    WindowRunOptions window;
    std::string checkDir;  // "check [DIR]": empty for the assets folder
    std::string dataDir;   // --data-dir: the folder of the save and the other player data
    AutoplayOptions autoplay;
    ReplayOptions replay;  // --replay FILE
};

/// Reads the arguments (argv[0] is skipped). False, with a message that names the option and
/// what is wrong with it, when the command line is bad.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& out, std::string& error);

/// Reads "autoplay …" (argv[1] is "autoplay"); the data folder goes to `dataDir`.
bool ParseAutoplay(int argc, const char* const* argv, AutoplayOptions& out, std::string& dataDir,
                   std::string& error);

/// The usage text, with the options and the exit codes.
void PrintUsage(std::ostream& out);

/// Limits of the numbers the options take.
inline constexpr long long kMaxFramesOption = 2147483647;
inline constexpr int kMaxLevelOption = 999;
inline constexpr int kMinWindowSide = 64;
inline constexpr int kMaxWindowSide = 3840;
inline constexpr long long kMaxWindowPixels = 3840LL * 2160;

}  // namespace app
