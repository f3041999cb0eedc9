/*
 * Turns the program's arguments into a CommandLine, or into an error text that names the option at
 * fault. ParseCommandLine first looks for the words "check" and "autoplay", which have their own
 * rules, and otherwise reads the options one by one into the window options. Rules between options
 * are tested only after the loop, so the order of the arguments does not matter to them. Last, the
 * shared values are copied to the replay or headless options. After a failure the CommandLine may
 * be partly filled and must not be used.
 */
#include "app/CommandLine.h"

#include <unistd.h>

#include <filesystem>
#include <limits>
#include <ostream>
#include <string_view>
#include <system_error>

#include "app/NumberOption.h"

namespace app {
namespace {

bool ReadSize(std::string_view text, int& w, int& h, std::string& error) {
    // One message serves each way the size can be wrong, so ReadNumber's own texts are thrown
    // away.
    const std::string expected = "--size: expected WxH with sides of " + std::to_string(kMinWindowSide) +
                                 " to " + std::to_string(kMaxWindowSide) +
                                 " and at most 3840x2160 pixels in all, got '" + std::string(text) + "'";
    // Splits at the first 'x': "1280x720" gives 1280 and 720. The sides are multiplied as long
    // long, and only after both have passed their range check. The caller's width and height are
    // written only when everything fits.
    const auto x = text.find('x');
    long long a = 0, b = 0;
    std::string ignored;
    if (x == std::string_view::npos ||
        !ReadNumber<long long>("--size", text.substr(0, x), kMinWindowSide, kMaxWindowSide, a, ignored) ||
        !ReadNumber<long long>("--size", text.substr(x + 1), kMinWindowSide, kMaxWindowSide, b, ignored) ||
        a * b > kMaxWindowPixels) {
        error = expected;
        return false;
    }
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

/// The folder a screenshot goes to must be there and writable before any frame is drawn.
bool CheckShotFile(const std::string& file, std::string& error) {
    namespace fs = std::filesystem;
    // A bare file name has no parent path and means the current folder: "shot.png" is checked
    // against ".", "out/shot.png" against "out".
    const fs::path parent =
        fs::path(file).parent_path().empty() ? fs::path(".") : fs::path(file).parent_path();
    std::error_code ec;
    // The overloads with an error code do not throw; a path that does not exist just counts as no
    // folder, which is the usual case for a new screenshot.
    if (fs::is_directory(file, ec)) {
        error = "--screenshot: '" + file + "' is a folder; give a file name";
        return false;
    }
    if (!fs::is_directory(parent, ec)) {
        error = "--screenshot: the folder '" + parent.string() + "' does not exist";
        return false;
    }
    if (access(parent.c_str(), W_OK) != 0) {
        error = "--screenshot: the folder '" + parent.string() + "' cannot be written to";
        return false;
    }
    return true;
}

bool CheckShotFolder(const std::string& dir, std::string& error) {
    std::error_code ec;
    // Unlike the folder of a single screenshot, this one may be missing; only something else of
    // that name is refused.
    if (std::filesystem::exists(dir, ec) && !std::filesystem::is_directory(dir, ec)) {
        error = "--screenshots: '" + dir + "' is a file, not a folder";
        return false;
    }
    return true;
}

/// Checks that need the whole command line.
bool CheckTogether(const CommandLine& c, bool framesGiven, bool windowOnly, std::string& error) {
    const WindowRunOptions& w = c.window;
    // windowOnly was collected over the whole line, so `--size 800x600 --headless` is refused just
    // like the reverse order.
    if (c.mode == CommandLine::Mode::Headless && windowOnly) {
        error =
            "--headless draws nothing; window options (--offscreen, --screenshot, --size, ...) do not go "
            "with it";
        return false;
    }
    if (!w.screenshot.empty() && !framesGiven) {
        error = "--screenshot: needs --frames N (the frame it writes)";
        return false;
    }
    // With --frames 0 there is no frame to write. The message names --screenshot when both options
    // were given.
    if ((!w.screenshot.empty() || !w.screenshotDir.empty()) && framesGiven && w.frames == 0) {
        error = std::string(w.screenshot.empty() ? "--screenshots" : "--screenshot") +
                ": --frames 0 draws no frame to write; give --frames 1 or more";
        return false;
    }
    // --level accepts numbers from 1, so a level above 0 means that one was asked for.
    if (w.stayInMenu && w.path.level > 0) {
        error = "--level: does not go with --menu or --level-selection, which pick no level";
        return false;
    }
    // Nobody closes a headless run and no match ends it while it stays in the menu, so it needs a
    // frame count.
    if (c.mode == CommandLine::Mode::Headless && w.stayInMenu && !framesGiven) {
        error = "--menu: a headless run needs --frames N to stop in the menu";
        return false;
    }
    // The file system is looked at last, after the options have proved to fit together.
    if (!w.screenshot.empty() && !CheckShotFile(w.screenshot, error)) return false;
    return w.screenshotDir.empty() || CheckShotFolder(w.screenshotDir, error);
}

}  // namespace

bool ParseCommandLine(int argc, const char* const* argv, CommandLine& c, std::string& error) {
    // "check" and "autoplay" count only as the first argument; further on they are unknown
    // options.
    if (argc > 1 && std::string_view(argv[1]) == "check") {
        c.mode = CommandLine::Mode::Check;
        // argc counts the program and the word "check" too, so 3 means one folder was given.
        if (argc > 3) {
            error = "check: takes one folder at most";
            return false;
        }
        if (argc == 3) c.checkDir = argv[2];
        return true;
    }
    if (argc > 1 && std::string_view(argv[1]) == "autoplay") {
        c.mode = CommandLine::Mode::Autoplay;
        return ParseAutoplay(argc, argv, c.autoplay, c.dataDir, error);
    }
    bool framesGiven = false;
    bool windowOnly = false;  // an option that means nothing without a window
    WindowRunOptions& w = c.window;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // An option with a value has to be named here and in the chain below; otherwise its value
        // would be taken for the next option.
        const bool takesValue = arg == "--seed" || arg == "--frames" || arg == "--level" || arg == "--size" ||
                                arg == "--screenshot" || arg == "--screenshots" || arg == "--data-dir" ||
                                arg == "--replay";
        // Only a missing argument is caught here. An empty one gets through, and the options for
        // files and folders refuse it themselves with a message that says what they need.
        if (takesValue && i + 1 >= argc) {
            error = std::string(arg) + ": needs a value";
            return false;
        }
        const std::string_view value = takesValue ? std::string_view(argv[i + 1]) : std::string_view();
        if (takesValue) ++i;
        if (arg == "--headless") {
            c.mode = CommandLine::Mode::Headless;
        } else if (arg == "--seed") {
            if (!ReadNumber<std::uint64_t>(arg, value, 0, std::numeric_limits<std::uint64_t>::max(), w.seed,
                                           error))
                return false;
        } else if (arg == "--frames") {
            // Read as long long and narrowed afterwards; the limit kMaxFramesOption has to fit an
            // int for that.
            long long frames = 0;
            if (!ReadNumber<long long>(arg, value, 0, kMaxFramesOption, frames, error)) return false;
            w.frames = static_cast<int>(frames);
            framesGiven = true;
        } else if (arg == "--level") {
            if (!ReadNumber<int>(arg, value, 1, kMaxLevelOption, w.path.level, error)) return false;
        } else if (arg == "--unlock-all") {
            w.path.unlockAll = true;
        } else if (arg == "--menu" || arg == "--level-selection") {
            w.stayInMenu = true;
            // The `||` keeps an earlier --level-selection in force when --menu follows it.
            w.path.openSelection = w.path.openSelection || arg == "--level-selection";
        } else if (arg == "--stats") {
            w.stats = true;
        } else if (arg == "--offscreen" || arg == "--gles" || arg == "--fullscreen") {
            (arg == "--offscreen" ? w.offscreen : arg == "--gles" ? w.gles : w.fullscreen) = true;
            // Only noted here, because --headless may still come later on the line.
            windowOnly = true;
        } else if (arg == "--screenshot" || arg == "--screenshots") {
            if (value.empty()) {
                error = std::string(arg) + ": needs a " + (arg == "--screenshot" ? "file name" : "folder");
                return false;
            }
            (arg == "--screenshot" ? w.screenshot : w.screenshotDir) = std::string(value);
            windowOnly = true;
        } else if (arg == "--data-dir") {
            if (value.empty()) {
                error = "--data-dir: needs a folder";
                return false;
            }
            c.dataDir = std::string(value);
        } else if (arg == "--replay") {
            if (value.empty()) {
                error = "--replay: needs a file";
                return false;
            }
            c.replay.file = std::string(value);
        } else if (arg == "--size") {
            if (!ReadSize(value, w.width, w.height, error)) return false;
            windowOnly = true;
        } else if (arg == "--help" || arg == "-h") {
            // Help ends the parsing at once: options after it are not looked at, but a bad option
            // before it has already failed.
            c.mode = CommandLine::Mode::Help;
            return true;
        } else {
            error = "unknown option '" + std::string(arg) + "'";
            return false;
        }
    }
    // -1 stands for no --frames, since 0 is a count that can be asked for. Set after the loop, it
    // also replaces any default the options came with.
    if (!framesGiven) w.frames = -1;
    if (!CheckTogether(c, framesGiven, windowOnly, error)) return false;
    if (!c.replay.file.empty()) {
        // A replay plays what it recorded: the levels, seeds, frames and presses are its own.
        // Its presses are screen points of the size it was recorded at (the default).
        const WindowRunOptions defaults;
        // There is no flag for --size, so the size is compared with the default: `--replay FILE
        // --size 1280x720` passes when that is the default, any other size is refused.
        if (framesGiven || w.path.level > 0 || w.path.unlockAll || w.stayInMenu || w.stats || w.fullscreen ||
            !w.screenshot.empty() || !w.screenshotDir.empty() || w.width != defaults.width ||
            w.height != defaults.height || !c.dataDir.empty()) {
            error =
                "--replay: plays the recorded run as it was; it goes only with --headless, --offscreen "
                "and --gles";
            return false;
        }
        // The mode still says here whether --headless was given; it must be read before Replay
        // replaces it below.
        c.replay.headless = c.mode == CommandLine::Mode::Headless;
        c.replay.window = w;
        c.mode = CommandLine::Mode::Replay;
        return true;
    }
    // Both kinds of run share one set of parsed options, so an option meant for headless runs too
    // has to be copied here or it has no effect there. The copy is made in window mode as well,
    // where it does no harm.
    HeadlessOptions& h = c.headless;
    h.seed = w.seed;
    h.frames = w.frames;
    h.stats = w.stats;
    h.path = w.path;
    h.stayInMenu = w.stayInMenu;
    return true;
}

// The text is written by hand: names, defaults, limits and exit codes are not taken from the
// parser or its constants. A changed option has to be changed here too.
void PrintUsage(std::ostream& out) {
    out << "usage: tollkeep [--offscreen] [--level N] [--unlock-all] [--menu | --level-selection]\n"
           "                [--frames N] [--seed S] [--screenshot FILE] [--screenshots DIR] [--stats]\n"
           "                [--size WxH] [--fullscreen] [--gles] [--data-dir DIR]\n"
           "       tollkeep --headless [--level N] [--unlock-all] [--seed S] [--frames N] [--stats]\n"
           "                [--data-dir DIR]\n"
           "       tollkeep autoplay (--level N | --all-levels) [--seeds A..B] [--strategy NAME]\n"
           "                [--record FILE] [--report DIR] [--data-dir DIR]\n"
           "       tollkeep --replay FILE [--headless | --offscreen]\n"
           "       tollkeep check [DIR]   check every data file under DIR (default: the assets folder)\n"
           "The game starts as a player starts it: the start-up scene, then the menu. A window waits\n"
           "there for the player; headless and offscreen runs press the entry of the level asked for.\n"
           "  --headless          no window, GPU or sound; plays level N (default 1) to its end\n"
           "  --offscreen         draw with SDL's offscreen driver (no display needed; also chosen when\n"
           "                      there is none); plays level N (default 1) to its end unless --frames\n"
           "  --level N           press level N's entry in the menu (a locked level is refused)\n"
           "  --unlock-all        open every level for this run only; the save is not changed\n"
           "  --menu              stay in the menu; --level-selection: open the level selection and stay\n"
           "  --frames N          stop after N frames (a window otherwise runs until it is closed)\n"
           "  --seed S            seed of the random numbers (0 to 18446744073709551615; default 1)\n"
           "  --screenshot FILE   write frame N as a PNG file (needs --frames N, N at least 1)\n"
           "  --screenshots DIR   write frames N/4, N/2, 3N/4 and N as DIR/frame-NNNN.png; offscreen with\n"
           "                      no --frames: the match's start, busiest moment and end (start.png, ...)\n"
           "  --stats             print draw calls, frame times and peak memory at the end\n"
           "  --size WxH          window size in points (default 1280x720; at most 3840x2160 pixels)\n"
           "  --fullscreen        start fullscreen (F11 or Alt+Enter toggles it)\n"
           "  --gles              ask for OpenGL ES 3.0 instead of OpenGL 3.3 core\n"
           "  --data-dir DIR      keep the save and the other player data in DIR (headless and offscreen\n"
           "                      runs otherwise keep them in memory; the game in a window uses the\n"
           "                      player's data folder)\n"
           "autoplay: a bot plays each level once per seed, headless, through the screen's buttons\n"
           "  --level N           the level to play (default 1); --all-levels: every shipped level\n"
           "  --seeds A..B        one match per seed from A to B (default 1..1; --seeds S: one seed)\n"
           "  --strategy NAME     greedy (builds and upgrades as the coins allow; default) or idle\n"
           "  --record FILE       write the run's seeds, starting save and every press, for --replay\n"
           "  --report DIR        write DIR/balance.csv (health and coins per wave) and DIR/balance.png\n"
           "  --replay FILE       play a recorded autoplay run back (in a window, offscreen, or with\n"
           "                      --headless); prints what the recording run printed\n"
           "exit codes:\n"
           "  0  the run ended as asked: the match ended (won or lost) or --frames ran out\n"
           "  1  the game could not start (data that does not load, no window or renderer)\n"
           "  2  a bad command line\n"
           "  3  the level asked for is locked\n"
           "  4  the match did not end within the frame cap and no --frames was asked\n"
           "  5  the replay file cannot be read or is not a well-formed replay\n"
           "  6  the replay was recorded on other game content\n";
}

}  // namespace app
