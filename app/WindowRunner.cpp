#include "app/WindowRunner.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <thread>
#include <vector>

#include "app/DemoScenes.h"
#include "platform/audio/Audio.h"
#include "platform/audio/SdlAudioBackend.h"
#include "platform/core/Core.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInput.h"
#include "platform/render/Render.h"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;

std::string FramePath(const std::string& dir, int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%04d.png", frame);
    return (std::filesystem::path(dir) / name).string();
}

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

/// Keeps frames at least 1/fps apart when vertical sync does not pace them.
class FramePacer {
public:
    void Wait(int fps) {
        if (fps <= 0) {
            m_next = {};
            return;
        }
        const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
        const auto now = Clock::now();
        if (m_next == Clock::time_point{} || now - m_next > period * 4) m_next = now;  // far behind: no catch-up burst
        if (m_next > now) std::this_thread::sleep_until(m_next);
        m_next += period;
    }

private:
    Clock::time_point m_next{};
};

}  // namespace

int RunWindowed(WindowRunOptions o, std::ostream& out, std::ostream& err) {
    using namespace engine;
    if (!o.offscreen && !Window::HasDisplay()) {
        err << "tollkeep: no display; drawing offscreen instead (nothing is shown)\n";
        o.offscreen = true;
    }
    if (o.offscreen && o.frames < 0) o.frames = 600;
    if (o.frames < 0 && (!o.screenshot.empty() || !o.screenshotDir.empty())) {
        err << "tollkeep: screenshots need --frames N in a window\n";
        return 2;
    }
    if (!o.screenshotDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(o.screenshotDir, ec);
        if (ec) {
            err << "tollkeep: cannot make the folder '" << o.screenshotDir << "': " << ec.message() << "\n";
            return 1;
        }
    }

    // The window outlives the engine: the GL backend inside the engine needs its context.
    std::string error;
    WindowOptions wo;
    wo.offscreen = o.offscreen;
    wo.gles = o.gles;
    wo.fullscreen = o.fullscreen;
    wo.width = o.width;
    wo.height = o.height;
    std::unique_ptr<Window> window = Window::Open(wo, error);
    if (!window) {
        err << "tollkeep: cannot open a " << (o.offscreen ? "offscreen " : "") << "window: " << error << "\n"
            << "tollkeep: `tollkeep --headless` runs the game with no GPU\n";
        return 1;
    }
    std::unique_ptr<GlRenderer> gl = GlRenderer::Create(window->IsGles(), error);
    if (!gl) {
        err << "tollkeep: the renderer cannot start: " << error << "\n";
        return 1;
    }
    GlRenderer* glView = gl.get();

    EngineConfig config;
    config.headless = false;
    config.seed = o.seed;
    config.fixedFrameTime = o.offscreen ? 1.0f / 60.0f : 0.0f;  // offscreen frames repeat exactly
    Engine engine(config);

    auto sdlInput = std::make_unique<SdlInput>();
    SdlInput* input = sdlInput.get();
    input->SetWindowMetrics(window->Width(), window->Height(), window->PixelWidth(), window->PixelHeight());
    Input::Of(engine).SetBackend(std::move(sdlInput));
    std::string audioDriver = "none (silent)";
    if (auto audio = SdlAudioBackend::Open(error)) {
        audioDriver = audio->DriverName();
        engine.Module<AudioSystem>().SetBackend(std::move(audio));
    } else {
        log::Warning("No audio output (" + error + "); the game plays silently");
    }
    Renderer& renderer = Renderer::Of(engine);
    renderer.SetBackend(std::move(gl));

    demo::Journal().clear();
    int sceneChanges = 0;
    engine.GetScenes().sceneLoaded.Add([&](const std::string& name) {
        ++sceneChanges;
        demo::Journal().push_back("scene loaded: " + name);
    });
    if (!demo::RegisterDemoScenes(engine) || engine.GetScenes().BuildList().empty() ||
        !engine.GetScenes().LoadNow(engine.GetScenes().BuildList().front())) {
        err << "tollkeep: the scenes cannot be loaded\n";
        return 1;
    }

    std::vector<int> shotFrames;
    if (!o.screenshotDir.empty() && o.frames > 0)
        for (int q = 1; q <= 4; ++q) shotFrames.push_back(std::max(1, o.frames * q / 4));
    std::vector<std::string> written;
    auto shoot = [&](const std::string& path) {
        int w = 0, h = 0;
        std::vector<std::uint8_t> px;
        std::string e;
        if (!glView->ReadPixels(w, h, px) || !WritePng(path, w, h, px, e)) {
            err << "tollkeep: screenshot '" << path << "' failed" << (e.empty() ? "" : ": " + e) << "\n";
            return false;
        }
        written.push_back(path);
        return true;
    };

    Time& time = engine.GetTime();
    int appliedVsync = -1;
    bool vsyncWorks = false;
    FramePacer pacer;
    std::vector<double> frameMillis;
    double buildMicrosTotal = 0;
    bool shotsOk = true;
    int frame = 0;
    while (!window->CloseRequested() && !engine.QuitRequested() && (o.frames < 0 || frame < o.frames)) {
        const auto start = Clock::now();
        window->PumpEvents([input](const SDL_Event& e) { input->Handle(e); });
        input->SetWindowMetrics(window->Width(), window->Height(), window->PixelWidth(), window->PixelHeight());
        if (!o.offscreen && time.VSyncCount() != appliedVsync) {
            appliedVsync = time.VSyncCount();
            vsyncWorks = window->SetSwapInterval(appliedVsync) && appliedVsync > 0;
        }
        engine.RunFrame();
        ++frame;
        if (frame == o.frames && !o.screenshot.empty()) shotsOk = shoot(o.screenshot) && shotsOk;
        if (std::find(shotFrames.begin(), shotFrames.end(), frame) != shotFrames.end())
            shotsOk = shoot(FramePath(o.screenshotDir, frame)) && shotsOk;
        window->Present();
        if (o.stats) glView->Finish();  // so that the frame time includes the drawing
        frameMillis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        buildMicrosTotal += renderer.LastStats().buildMicros;
        if (!o.offscreen && !vsyncWorks) pacer.Wait(time.TargetFrameRate());
    }

    out << "Tollkeep " << (o.offscreen ? "offscreen" : "window") << " run (demo scene)\n";
    out << "video " << window->VideoDriver() << ", " << (window->IsGles() ? "OpenGL ES" : "OpenGL") << " "
        << window->GlDescription() << ", " << window->PixelWidth() << " x " << window->PixelHeight()
        << " pixels; audio " << audioDriver << "\n";
    for (const std::string& line : demo::Journal()) out << "  " << line << "\n";
    out << "frames: " << time.FrameCount() << ", physics steps: " << time.PhysicsStepCount()
        << ", scene loads: " << sceneChanges << ", active scene: " << engine.GetScenes().ActiveName() << "\n";
    for (const std::string& path : written) out << "screenshot: " << path << "\n";
    if (o.stats && !frameMillis.empty()) {
        const RenderStats& s = renderer.LastStats();
        std::vector<double> sorted = frameMillis;
        std::sort(sorted.begin(), sorted.end());
        double sum = 0;
        for (double v : frameMillis) sum += v;
        char line[256];
        std::snprintf(line, sizeof line,
                      "stats: draw calls %d (peak %d), mesh instances %d, quads %d, frame build %.1f us (mean)\n"
                      "stats: frame time %.2f ms median, %.2f ms mean, %.2f ms worst over %zu frames; peak memory %.1f MB\n",
                      s.drawCalls, renderer.PeakDrawCalls(), s.meshInstances, s.quads, buildMicrosTotal / static_cast<double>(frameMillis.size()),
                      sorted[sorted.size() / 2], sum / static_cast<double>(sorted.size()), sorted.back(), sorted.size(), PeakMegabytes());
        out << line;
    }
    renderer.SetBackend(nullptr);  // GL objects go while the context is still there
    return shotsOk ? 0 : 1;
}

}  // namespace app
