// tollkeep: the game. `--headless [--seed S] [--frames N]` runs it with no window or sound.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "app/HeadlessRunner.h"
#include "platform/assets/Assets.h"

namespace {

void Usage() {
    std::cerr << "usage: tollkeep [--headless] [--seed S] [--frames N]\n"
                 "       tollkeep check [DIR]   check every data file under DIR (default: the assets folder)\n";
}

bool ParseNumber(const char* text, long long& out) {
    char* end = nullptr;
    out = std::strtoll(text, &end, 10);
    return end && *end == '\0' && end != text;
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
    if (argc > 1 && std::string_view(argv[1]) == "check") return Check(argc, argv);
    app::HeadlessOptions options;
    bool headless = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        long long value = 0;
        if (arg == "--headless") {
            headless = true;
        } else if ((arg == "--seed" || arg == "--frames") && i + 1 < argc && ParseNumber(argv[i + 1], value) && value >= 0) {
            if (arg == "--seed") options.seed = static_cast<std::uint64_t>(value);
            else options.frames = static_cast<int>(value);
            ++i;
        } else if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        } else {
            std::cerr << "tollkeep: unknown or incomplete option '" << arg << "'\n";
            Usage();
            return 2;
        }
    }
    if (!headless) std::cerr << "tollkeep: no window backend in this build; running headless\n";
    return app::RunHeadless(options, std::cout);
}
