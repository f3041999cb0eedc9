#include "app/HeadlessRunner.h"

#include <ostream>

#include "app/DemoScenes.h"
#include "platform/core/Core.h"
#include "platform/render/Renderer.h"

namespace app {

int RunHeadless(const HeadlessOptions& options, std::ostream& out) {
    engine::EngineConfig config;
    config.fixedFrameTime = options.frameTime;
    config.seed = options.seed;
    config.headless = true;
    engine::Engine engine(config);
    demo::Journal().clear();
    if (options.stats) engine::Renderer::Of(engine).SetBackend(std::make_unique<engine::NullRenderBackend>(true));
    if (!demo::RegisterDemoScenes(engine) || engine.GetScenes().BuildList().empty()) {
        out << "tollkeep: the scene list cannot be read\n";
        return 1;
    }

    int sceneChanges = 0;
    engine.GetScenes().sceneLoaded.Add([&](const std::string& name) {
        ++sceneChanges;
        demo::Journal().push_back("scene loaded: " + name);
    });
    if (!engine.GetScenes().LoadNow(engine.GetScenes().BuildList().front())) {
        out << "tollkeep: the first scene cannot be loaded\n";
        return 1;
    }
    engine.RunFrames(options.frames);

    out << "Tollkeep headless run (demo scene)\n";
    out << "seed " << options.seed << ", " << options.frames << " frames of " << options.frameTime << " s\n";
    for (const std::string& line : demo::Journal()) out << "  " << line << "\n";
    engine::Time& time = engine.GetTime();
    out << "frames: " << time.FrameCount() << ", physics steps: " << time.PhysicsStepCount()
        << ", scene loads: " << sceneChanges << ", active scene: " << engine.GetScenes().ActiveName()
        << ", root objects: " << engine.GetWorld().Roots().size() << ", routines: " << engine.Routines().Count() << "\n";
    if (options.stats) {
        const engine::Renderer& r = engine::Renderer::Of(engine);
        out << "stats (null backend): draw calls " << r.LastStats().drawCalls << " (peak " << r.PeakDrawCalls()
            << "), mesh instances " << r.LastStats().meshInstances << ", quads " << r.LastStats().quads << "\n";
    }
    return 0;
}

}  // namespace app
