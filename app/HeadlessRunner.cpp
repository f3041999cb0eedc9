/*
 * Plays one windowless game from the menu and reports it as text and an exit code. A pilot clicks
 * through the menu while the match session plays and records the match; both send their presses to
 * the engine's one scripted input. Each frame runs between the session's input and its
 * bookkeeping, and the loop stops at a frame limit, at the match's end or at a pilot error.
 */
#include "app/HeadlessRunner.h"

#include <memory>
#include <ostream>
#include <string>

#include "app/EngineSetup.h"
#include "app/ExitCodes.h"
#include "app/MatchSession.h"
#include "platform/core/Core.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/render/Renderer.h"
#include "platform/sdk/Sdk.h"

namespace app {

int RunHeadless(const HeadlessOptions& options, std::ostream& out, std::ostream& err) {
    // The match reports its result to analytics; a headless run keeps those events in memory
    // instead of the player's data folder.
    engine::sdk::ScopedAnalytics analytics(std::make_shared<engine::RecordingAnalytics>());
    engine::Engine engine(HeadlessConfig(options.frameTime, options.seed));
    WireTapHook(engine);
    if (options.stats)
        engine::Renderer::Of(engine).SetBackend(std::make_unique<engine::NullRenderBackend>(true));

    int sceneChanges = 0;
    engine.GetScenes().sceneLoaded.Add([&](const std::string&) { ++sceneChanges; });
    // Declared after the engine so that it is destroyed first: its destructor still unhooks from
    // the engine's scenes.
    MatchSession match(engine);
    MenuPath path = options.path;
    if (options.stayInMenu)
        path.level = 0;
    else if (path.level == 0)
        path.level = 1;
    engine::ScriptedInput& input = engine::Input::Of(engine).Scripted();
    MenuPilot pilot(engine, path, [&input](engine::Vec2 at) { input.SetMousePosition(at).ClickMouse(); });
    std::string error;
    if (!pilot.Start(error)) {
        err << "tollkeep: " << error << "\n";
        return kExitCannotStart;
    }
    // With frames = 600 the loop runs 600 frames even past the match's end; with -1 it stops at
    // that end or after frameCap, by default 72000 frames.
    const int limit = options.frames >= 0 ? options.frames : options.frameCap;
    // The session reads this flag when the match scene loads, so it must be set before the frames
    // that lead there.
    match.PlayScripted();
    for (int frame = 0; frame < limit && !(options.frames < 0 && match.Ended()); ++frame) {
        match.BeforeFrame();
        engine.RunFrame();
        pilot.AfterFrame();
        match.AfterFrame();
        // A pilot error ends the run here, before any summary is printed.
        if (const int code = pilot.ExitCode(); code != kExitOk) {
            err << "tollkeep: " << pilot.Message() << "\n";
            return code;
        }
    }

    out << "Tollkeep headless run (" << (path.level > 0 ? "level " + std::to_string(path.level) : "menu")
        << ")\n";
    out << "seed " << options.seed << ", frames of " << options.frameTime << " s, "
        << (options.frames >= 0 ? std::to_string(options.frames) + " frames"
                                : std::string("until the match ends"))
        << "\n";
    for (const std::string& line : match.Journal()) out << "  " << line << "\n";
    if (path.level > 0) match.PrintSummary(out);
    engine::Time& time = engine.GetTime();
    out << "frames: " << time.FrameCount() << ", physics steps: " << time.PhysicsStepCount()
        << ", scene loads: " << sceneChanges << ", active scene: " << engine.GetScenes().ActiveName()
        << ", root objects: " << engine.GetWorld().Roots().size()
        << ", routines: " << engine.Routines().Count() << "\n";
    if (options.stats) {
        const engine::Renderer& r = engine::Renderer::Of(engine);
        out << "stats (null backend): draw calls " << r.LastStats().drawCalls << " (peak "
            << r.PeakDrawCalls() << "), mesh instances " << r.LastStats().meshInstances << ", quads "
            << r.LastStats().quads << "\n";
    }
    // Only an open-ended run can fail this way; a given frame count that runs out is a success,
    // with or without a result.
    if (options.frames < 0 && !match.Ended()) {
        err << "tollkeep: the match did not end within " << options.frameCap << " frames\n";
        return kExitNoResult;
    }
    return kExitOk;
}

}  // namespace app
