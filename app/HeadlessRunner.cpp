#include "app/HeadlessRunner.h"

#include <memory>
#include <ostream>
#include <string>

#include "app/EngineSetup.h"
#include "app/MatchSession.h"
#include "platform/core/Core.h"
#include "platform/render/Renderer.h"
#include "platform/sdk/Sdk.h"

namespace app {

int RunHeadless(const HeadlessOptions& options, std::ostream& out) {
    // The match reports its result to analytics; a headless run keeps those events in memory
    // instead of the player's data folder.
    engine::sdk::ScopedAnalytics analytics(std::make_shared<engine::RecordingAnalytics>());
    engine::EngineConfig config;
    config.fixedFrameTime = options.frameTime;
    config.seed = options.seed;
    config.headless = true;
    config.identity = Identity();
    engine::Engine engine(config);
    WireTapHook(engine);
    if (options.stats)
        engine::Renderer::Of(engine).SetBackend(std::make_unique<engine::NullRenderBackend>(true));

    int sceneChanges = 0;
    engine.GetScenes().sceneLoaded.Add([&](const std::string&) { ++sceneChanges; });
    MatchSession match(engine);
    std::string error;
    if (!match.Start(error)) {
        out << "tollkeep: " << error << "\n";
        return 1;
    }
    const int limit = options.frames >= 0 ? options.frames : HeadlessOptions::kMaxFrames;
    match.PlayScripted();
    for (int frame = 0; frame < limit && !(options.frames < 0 && match.Ended()); ++frame) {
        match.BeforeFrame();
        engine.RunFrame();
        match.AfterFrame();
    }

    out << "Tollkeep headless run (match)\n";
    out << "seed " << options.seed << ", frames of " << options.frameTime << " s, "
        << (options.frames >= 0 ? std::to_string(options.frames) + " frames"
                                : std::string("until the match ends"))
        << "\n";
    for (const std::string& line : match.Journal()) out << "  " << line << "\n";
    match.PrintSummary(out);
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
    return 0;
}

}  // namespace app
