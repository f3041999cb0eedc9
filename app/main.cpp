// tollkeep: the game. In a window by default; `--offscreen` draws the same frames with no
// display; `--headless [--seed S] [--frames N]` runs it with no window, GPU or sound.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "app/EngineSetup.h"
#include "app/HeadlessRunner.h"
#include "app/WindowRunner.h"
#include "platform/assets/Assets.h"

namespace {

void Usage() {
    std::cerr
        << "usage: tollkeep [--offscreen] [--frames N] [--seed S] [--screenshot FILE] [--screenshots DIR]\n"
           "                [--stats] [--size WxH] [--fullscreen] [--gles]\n"
           "       tollkeep --headless [--seed S] [--frames N] [--stats]   (no --frames: to the match's "
           "end)\n"
           "       tollkeep check [DIR]   check every data file under DIR (default: the assets folder)\n"
           "  --offscreen         draw with SDL's offscreen driver (no display needed; also chosen when\n"
           "                      there is none); plays the match to its end unless --frames says otherwise\n"
           "  --frames N          stop after N frames (a window otherwise runs until it is closed)\n"
           "  --screenshot FILE   write frame N as a PNG file\n"
           "  --screenshots DIR   write frames N/4, N/2, 3N/4 and N as DIR/frame-NNNN.png; offscreen with\n"
           "                      no --frames: the match's start, busiest moment and end (start.png, ...)\n"
           "  --stats             print draw calls, frame times and peak memory at the end\n"
           "  --size WxH          window size in points (default 1280x720)\n"
           "  --fullscreen        start fullscreen (F11 or Alt+Enter toggles it)\n"
           "  --gles              ask for OpenGL ES 3.0 instead of OpenGL 3.3 core\n";
}

bool ParseNumber(const char* text, long long& out) {
    char* end = nullptr;
    out = std::strtoll(text, &end, 10);
    return end && *end == '\0' && end != text;
}

bool ParseSize(std::string_view text, int& w, int& h) {
    const auto x = text.find('x');
    if (x == std::string_view::npos) return false;
    long long a = 0, b = 0;
    const std::string ws(text.substr(0, x)), hs(text.substr(x + 1));
    if (!ParseNumber(ws.c_str(), a) || !ParseNumber(hs.c_str(), b) || a < 64 || b < 64 || a > 16384 ||
        b > 16384)
        return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

}  // namespace

static int Check(int argc, char** argv) {
    std::filesystem::path dir = argc > 2 ? std::filesystem::path(argv[2]) : engine::DefaultAssetRoot();
    if (!std::filesystem::is_directory(dir)) {
        std::cerr << "tollkeep check: no folder " << dir << "\n";
        return 2;
    }
    auto findings = engine::CheckAssets(dir);
    for (const auto& f : findings) std::cout << f.ToString() << "\n";
    std::cerr << "tollkeep check: " << findings.size() << " finding(s) in " << dir.string() << "\n";
    return findings.empty() ? 0 : 1;
}

int main(int argc, char** argv) {
    // Before anything reads the environment or the data folder (the checker runs no engine of
    // its own making).
    engine::ProductIdentity::Install(app::Identity());
    if (argc > 1 && std::string_view(argv[1]) == "check") return Check(argc, argv);
    app::HeadlessOptions headlessOptions;
    app::WindowRunOptions windowOptions;
    bool headless = false;
    bool framesGiven = false;
    bool windowOnly = false;  // an option that means nothing without a window
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        long long value = 0;
        if (arg == "--headless") {
            headless = true;
        } else if ((arg == "--seed" || arg == "--frames") && hasValue && ParseNumber(argv[i + 1], value) &&
                   value >= 0) {
            if (arg == "--seed") {
                headlessOptions.seed = windowOptions.seed = static_cast<std::uint64_t>(value);
            } else {
                headlessOptions.frames = windowOptions.frames = static_cast<int>(value);
                framesGiven = true;
            }
            ++i;
        } else if (arg == "--stats") {
            headlessOptions.stats = windowOptions.stats = true;
        } else if (arg == "--offscreen") {
            windowOptions.offscreen = true;
            windowOnly = true;
        } else if (arg == "--gles") {
            windowOptions.gles = true;
            windowOnly = true;
        } else if (arg == "--fullscreen") {
            windowOptions.fullscreen = true;
            windowOnly = true;
        } else if ((arg == "--screenshot" || arg == "--screenshots") && hasValue && argv[i + 1][0] != '\0') {
            (arg == "--screenshot" ? windowOptions.screenshot : windowOptions.screenshotDir) = argv[++i];
            windowOnly = true;
        } else if (arg == "--size" && hasValue &&
                   ParseSize(argv[i + 1], windowOptions.width, windowOptions.height)) {
            ++i;
            windowOnly = true;
        } else if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        } else {
            std::cerr << "tollkeep: unknown or incomplete option '" << arg << "'\n";
            Usage();
            return 2;
        }
    }
    if (headless) {
        if (windowOnly) {
            std::cerr << "tollkeep: --headless draws nothing; window options do not go with it\n";
            return 2;
        }
        return app::RunHeadless(headlessOptions, std::cout);
    }
    if (!framesGiven) windowOptions.frames = -1;
    return app::RunWindowed(windowOptions, std::cout, std::cerr);
}
