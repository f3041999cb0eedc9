// tollkeep: the game. In a window by default; `--offscreen` draws the same frames with no
// display; `--headless` runs it with no window, GPU or sound. Every run starts at the start-up
// scene and goes through the menu. The options and exit codes are in CommandLine.cpp.
#include <filesystem>
#include <iostream>
#include <string>

#include "app/CommandLine.h"
#include "app/ExitCodes.h"
#include "app/HeadlessRunner.h"
#include "app/WindowRunner.h"
#include "platform/assets/Assets.h"

namespace {

int Check(const std::string& folder) {
    const std::filesystem::path dir =
        folder.empty() ? engine::DefaultAssetRoot() : std::filesystem::path(folder);
    if (!std::filesystem::is_directory(dir)) {
        std::cerr << "tollkeep check: no folder " << dir << "\n";
        return app::kExitBadCommandLine;
    }
    auto findings = engine::CheckAssets(dir);
    for (const auto& f : findings) std::cout << f.ToString() << "\n";
    std::cerr << "tollkeep check: " << findings.size() << " finding(s) in " << dir.string() << "\n";
    return findings.empty() ? app::kExitOk : app::kExitCannotStart;
}

}  // namespace

int main(int argc, char** argv) {
    app::CommandLine command;
    std::string error;
    if (!app::ParseCommandLine(argc, argv, command, error)) {
        std::cerr << "tollkeep: " << error << "\n";
        app::PrintUsage(std::cerr);
        return app::kExitBadCommandLine;
    }
    switch (command.mode) {
        case app::CommandLine::Mode::Help: app::PrintUsage(std::cout); return app::kExitOk;
        case app::CommandLine::Mode::Check: return Check(command.checkDir);
        case app::CommandLine::Mode::Headless:
            return app::RunHeadless(command.headless, std::cout, std::cerr);
        case app::CommandLine::Mode::Window: break;
    }
    return app::RunWindowed(command.window, std::cout, std::cerr);
}
