// tollkeep: the game. In a window by default; `--offscreen` draws the same frames with no
// display; `--headless` runs it with no window, GPU or sound. Every run starts at the start-up
// scene and goes through the menu. The options and exit codes are in CommandLine.cpp.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "app/Autoplay.h"
#include "app/CommandLine.h"
#include "app/DataStore.h"
#include "app/EngineSetup.h"
#include "app/ExitCodes.h"
#include "app/HeadlessRunner.h"
#include "app/WindowRunner.h"
#include "platform/assets/Assets.h"
#include "platform/render/Window.h"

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
    // Before anything reads the environment or the data folder (the checker runs no engine of
    // its own making).
    engine::ProductIdentity::Install(app::Identity());
    app::CommandLine command;
    std::string error;
    if (!app::ParseCommandLine(argc, argv, command, error)) {
        std::cerr << "tollkeep: " << error << "\n";
        app::PrintUsage(std::cerr);
        return app::kExitBadCommandLine;
    }
    // Read by everything that finds the data folder.
    if (!command.dataDir.empty())
        setenv((app::Identity().envPrefix + "DATA_DIR").c_str(), command.dataDir.c_str(), 1);
    int result = app::kExitOk;
    switch (command.mode) {
        case app::CommandLine::Mode::Help: app::PrintUsage(std::cout); return app::kExitOk;
        case app::CommandLine::Mode::Check: return Check(command.checkDir);
        case app::CommandLine::Mode::Autoplay:
            app::ChooseStore(false);
            result = app::RunAutoplay(command.autoplay, std::cout, std::cerr);
            break;
        case app::CommandLine::Mode::Replay:
            app::ChooseStore(false);
            result = app::RunReplay(command.replay, std::cout, std::cerr);
            break;
        case app::CommandLine::Mode::Headless:
            app::ChooseStore(false);
            result = app::RunHeadless(command.headless, std::cout, std::cerr);
            break;
        case app::CommandLine::Mode::Window:
            // With no display the window runner draws offscreen: an autoplay run as well.
            app::ChooseStore(!command.window.offscreen && engine::Window::HasDisplay());
            result = app::RunWindowed(command.window, std::cout, std::cerr);
            break;
    }
    app::FlushStoreOnQuit();
    return result;
}
