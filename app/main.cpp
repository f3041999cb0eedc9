// tollkeep: the game. `--headless [--seed S] [--frames N]` runs it with no window or sound.
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "app/HeadlessRunner.h"

namespace {

void Usage() {
    std::cerr << "usage: tollkeep [--headless] [--seed S] [--frames N]\n";
}

bool ParseNumber(const char* text, long long& out) {
    char* end = nullptr;
    out = std::strtoll(text, &end, 10);
    return end && *end == '\0' && end != text;
}

}  // namespace

int main(int argc, char** argv) {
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
