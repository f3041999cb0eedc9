/*
 * Plays a run in a window or offscreen, from checking the options to the printed summary and the
 * exit code. The window comes first, then the renderer, the engine, the input and audio backends,
 * and last the match session, the optional driver and the pilot, which use the engine. The frame
 * loop brings in input, runs one engine frame, lets the watchers react, takes the pictures that
 * are due and presents. Whether there is a driver, a frame count or a match to finish decides when
 * the loop stops.
 */
#include "app/WindowRunner.h"

#include <SDL2/SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <thread>
#include <vector>

#include "app/EngineSetup.h"
#include "app/ExitCodes.h"
#include "app/MatchSession.h"
#include "game/match/MatchGUIController.h"
#include "game/towers/TurretSelectionGUI.h"
#include "platform/audio/Audio.h"
#include "platform/audio/SdlAudioBackend.h"
#include "platform/core/Core.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/input/SdlInput.h"
#include "platform/render/Render.h"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;

// The number is padded to four digits, so the pictures sort by frame in a folder listing up to
// frame 9999.
std::string FramePath(const std::string& dir, int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%04d.png", frame);
    return (std::filesystem::path(dir) / name).string();
}

std::string FramePath(const std::string& dir, const char* moment) {
    return (std::filesystem::path(dir) / (std::string(moment) + ".png")).string();
}

enum class MatchPanel { Build, TowerOptions };
struct PanelShot {
    MatchPanel which;
    const char* name;
    bool taken = false;
};

/// Whether the match's build panel or tower options panel is on the screen.
bool PanelOpen(MatchPanel which) {
    const game::MatchGUIController* hud = game::MatchGUIController::instance.Get();
    if (!hud) return false;
    const engine::SceneObject* panel =
        which == MatchPanel::Build
            ? (hud->turretSelectionPanel ? &hud->turretSelectionPanel->Owner() : nullptr)
            : hud->towerSelectionOptions.Get();
    // The panel's own switch is not enough: a parent that is off hides it too.
    return panel && panel->ActiveInHierarchy();
}

constexpr int kMaxOffscreenFrames = 60 * 60 * 20;  // a match played to its end stops here at the latest

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

/// Keeps frames at least 1/fps apart when vertical sync does not pace them.
class FramePacer {
public:
    // Sleeps until the planned time of this frame and plans the next one. An fps of 0 or less
    // means no pacing; clearing the plan makes a later positive rate start afresh.
    void Wait(int fps) {
        if (fps <= 0) {
            m_next = {};
            return;
        }
        const auto period =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
        const auto now = Clock::now();
        // At 60 fps the period is about 16.7 ms, so a frame more than about 67 ms late restarts
        // the plan from now. A smaller delay keeps the plan, and the following frames make it up.
        if (m_next == Clock::time_point{} || now - m_next > period * 4)
            m_next = now;  // far behind: no catch-up burst
        if (m_next > now) std::this_thread::sleep_until(m_next);
        // The step is added to the planned time and not to the time of waking, so sleeping a
        // little too long does not add up over the frames.
        m_next += period;
    }

private:
    Clock::time_point m_next{};
};

/// A click as the window system would deliver it: a press and a release of the left button at
/// a screen point (pixels, origin bottom-left), in window coordinates (points, origin top-left).
void PushClick(const engine::Window& window, engine::Vec2 at) {
    // A window of 800 x 600 points with 1600 x 1200 pixels has a scale of 0.5. The pixel point
    // (400, 300) then becomes x 200 and y (1200 - 300) * 0.5 = 450, measured from the top.
    const float sx = static_cast<float>(window.Width()) / static_cast<float>(window.PixelWidth());
    const float sy = static_cast<float>(window.Height()) / static_cast<float>(window.PixelHeight());
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = static_cast<Sint32>(at.x * sx);
        e.button.y = static_cast<Sint32>((static_cast<float>(window.PixelHeight()) - at.y) * sy);
        // SDL copies the event into its queue, so the local one may go. The press and the release
        // are picked up by the next PumpEvents.
        SDL_PushEvent(&e);
    }
}

}  // namespace

int RunWindowed(WindowRunOptions o, std::ostream& out, std::ostream& err) {
    using namespace engine;
    // This may switch o.offscreen on, so it has to come before the choices below that depend on
    // it.
    if (!o.offscreen && !Window::HasDisplay()) {
        err << "tollkeep: no display; drawing offscreen instead (nothing is shown)\n";
        o.offscreen = true;
    }
    // Offscreen with no frame count: play the match to its end, and a little more to show it.
    const bool untilEnd = o.offscreen && o.frames < 0;
    // In a window the pictures are spread over the frame count, so without a count there is no
    // frame to take them at.
    if (o.frames < 0 && !o.offscreen && !o.screenshotDir.empty()) {
        err << "tollkeep: --screenshots needs --frames N in a window\n";
        return kExitBadCommandLine;
    }
    // A run that stays in the menu has no match whose end could stop it.
    if (untilEnd && o.stayInMenu) {
        err << "tollkeep: --menu and --level-selection need --frames N when drawing offscreen\n";
        return kExitBadCommandLine;
    }
    MenuPath path = o.path;
    // Staying in the menu overrides a level. Offscreen with no level and no driver, level 1 is
    // played, as nobody is there to choose; in a window level 0 leaves the choice to the person.
    if (o.stayInMenu)
        path.level = 0;
    else if (path.level == 0 && o.offscreen && !o.driver)
        path.level = 1;
    // The folder is made before the window is opened, so a bad path ends the run early.
    if (!o.screenshotDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(o.screenshotDir, ec);
        if (ec) {
            err << "tollkeep: --screenshots: cannot make the folder '" << o.screenshotDir
                << "': " << ec.message() << "\n";
            return kExitBadCommandLine;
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
        return kExitCannotStart;
    }
    std::unique_ptr<GlRenderer> gl = GlRenderer::Create(window->IsGles(), error);
    if (!gl) {
        err << "tollkeep: the renderer cannot start: " << error << "\n";
        return kExitCannotStart;
    }
    // Ownership moves to the renderer further down. This pointer stays for ReadPixels and Finish
    // and is valid until the backend is set to null.
    GlRenderer* glView = gl.get();

    EngineConfig config;
    config.headless = false;
    config.seed = o.seed;
    const bool scripted = o.offscreen || o.driver;           // nobody at the window's input
    config.fixedFrameTime = scripted ? 1.0f / 60.0f : 0.0f;  // such frames repeat exactly
    config.identity = Identity();
    Engine engine(config);
    WireTapHook(engine);

    // Offscreen nobody is at the window: the scripted player's input stands in for the device's.
    SdlInput* input = nullptr;
    if (scripted) {
        Input::Of(engine).Scripted().SetScreenSize(window->Width(), window->Height());
    } else {
        auto sdlInput = std::make_unique<SdlInput>();
        // The engine's Input takes ownership below; the loop keeps using this pointer to hand over
        // events and window sizes. It stays null in a scripted run.
        input = sdlInput.get();
        input->SetWindowMetrics(window->Width(), window->Height(), window->PixelWidth(),
                                window->PixelHeight());
        Input::Of(engine).SetBackend(std::move(sdlInput));
    }
    std::string audioDriver = "none (silent)";
    if (auto audio = SdlAudioBackend::Open(error)) {
        audioDriver = audio->DriverName();
        engine.Module<AudioSystem>().SetBackend(std::move(audio));
    } else {
        // Missing audio is no reason to stop: the run goes on without sound, and the summary names
        // the driver as none.
        log::Warning("No audio output (" + error + "); the game plays silently");
    }
    Renderer& renderer = Renderer::Of(engine);
    renderer.SetBackend(std::move(gl));

    int sceneChanges = 0;
    // Added before the pilot starts, so that the scenes it brings up are counted too.
    engine.GetScenes().sceneLoaded.Add([&](const std::string&) { ++sceneChanges; });
    MatchSession match(engine);
    // The session, the driver and the pilot are declared after the engine, so they are destroyed
    // before it. The pilot's destructor still needs the engine's scenes.
    const std::unique_ptr<RunDriver> driver = o.driver ? o.driver(engine) : nullptr;
    // Offscreen the pilot's clicks go to the scripted input like the scripted player's presses;
    // in a window they go through the window system's queue as a person's would.
    const Window& shownWindow = *window;
    MenuPilot pilot(engine, path, [&shownWindow, &engine, scripted](Vec2 at) {
        if (scripted)
            Input::Of(engine).Scripted().SetMousePosition(at).ClickMouse();
        else
            PushClick(shownWindow, at);
    });
    if (!pilot.Start(error)) {
        err << "tollkeep: " << error << "\n";
        return kExitCannotStart;
    }
    // A driver brings its own input, so the scripted player must stay out of its way.
    if (o.offscreen && !driver) match.PlayScripted();

    // The pictures fall on the quarters of the run: 100 frames give 25, 50, 75 and 100. A run of 2
    // frames gives 1, 1, 1 and 2; the search in the loop takes a repeated frame once.
    std::vector<int> shotFrames;
    if (!o.screenshotDir.empty() && o.frames > 0)
        for (int q = 1; q <= 4; ++q) shotFrames.push_back(std::max(1, o.frames * q / 4));
    // A match played to its end is shown at its start, at its busiest (most enemies alive; the
    // picture is taken again whenever that count grows) and after its end.
    constexpr int kStartShotFrame = 150;  // after the match scene was loaded
    // Long enough after the end for the 3-second wait and the interstitial that follows it.
    constexpr int kFramesAfterEnd = 300;
    // The counts of the end and result pictures must stay within kFramesAfterEnd, or the loop
    // stops before their frame comes; 60 and 270 lie below 300.
    constexpr int kEndShotFrame = 60;
    constexpr int kResultShotFrame = 270;  // the ad step is over: the interstitial, or the usable buttons
    const bool matchShots = untilEnd && !o.screenshotDir.empty();
    PanelShot panelShots[] = {{MatchPanel::Build, "build-panel"},
                              {MatchPanel::TowerOptions, "tower-options"}};
    int shotPeak = 0;
    int busiestDrawCalls = 0;
    std::vector<std::string> written;
    // Reads back the frame just drawn and writes it as a PNG. A path written again, as for the
    // busiest moment, is listed once in the summary.
    auto shoot = [&](const std::string& path) {
        int w = 0, h = 0;
        std::vector<std::uint8_t> px;
        std::string e;
        if (!glView->ReadPixels(w, h, px) || !WritePng(path, w, h, px, e)) {
            err << "tollkeep: screenshot '" << path << "' failed" << (e.empty() ? "" : ": " + e) << "\n";
            return false;
        }
        if (std::find(written.begin(), written.end(), path) == written.end()) written.push_back(path);
        return true;
    };

    Time& time = engine.GetTime();
    // No swap interval has been applied yet; -1 differs from a count of 0 or more, so the first
    // windowed frame sets it.
    int appliedVsync = -1;
    bool vsyncWorks = false;
    FramePacer pacer;
    std::vector<double> frameMillis;
    double buildMicrosTotal = 0;
    bool shotsOk = true;
    int frame = 0;
    // A driver decides alone when there is one. Otherwise an offscreen match runs to its end and
    // 300 frames on, so one ending at frame 6000 stops at 6300, with the frame cap for a match
    // that has not ended. An end frame of 0 means no end yet. A negative frame count in a window
    // sets no limit.
    auto running = [&] {
        if (driver) return !driver->Done();
        if (untilEnd)
            return frame < kMaxOffscreenFrames &&
                   (match.EndFrame() == 0 || frame < static_cast<int>(match.EndFrame()) + kFramesAfterEnd);
        return o.frames < 0 || frame < o.frames;
    };
    while (!window->CloseRequested() && !engine.QuitRequested() && running()) {
        const auto start = Clock::now();
        window->PumpEvents([input](const SDL_Event& e) {
            if (input) input->Handle(e);
        });
        // The sizes are passed on again every frame, after the events, so a resized window still
        // maps the pointer correctly.
        if (input)
            input->SetWindowMetrics(window->Width(), window->Height(), window->PixelWidth(),
                                    window->PixelHeight());
        // The game can change its vsync setting while running, so it is compared every frame and
        // applied only when it differs. If the interval is refused or 0, the pacer at the end of
        // the loop takes over.
        if (!o.offscreen && time.VSyncCount() != appliedVsync) {
            appliedVsync = time.VSyncCount();
            vsyncWorks = window->SetSwapInterval(appliedVsync) && appliedVsync > 0;
        }
        // The order counts: input for this frame is prepared before RunFrame, while the pilot
        // looks at the finished frame, so its click is taken up by the next one.
        match.BeforeFrame();
        if (driver) driver->BeforeFrame();
        engine.RunFrame();
        if (driver) driver->AfterFrame();
        pilot.AfterFrame();
        match.AfterFrame();
        ++frame;
        // Going and Arrived both give kExitOk, so this leaves only when the pilot failed or
        // refused. The backend is released here because the normal way out is skipped.
        if (const int code = pilot.ExitCode(); code != kExitOk) {
            err << "tollkeep: " << pilot.Message() << "\n";
            renderer.SetBackend(nullptr);
            return code;
        }
        // Only a new peak counts, so the draw calls kept here belong to the first frame that
        // reached it. Peaks of 1 to 3 enemies update the numbers without a picture.
        if (match.PeakEnemies() > shotPeak) {
            shotPeak = match.PeakEnemies();
            busiestDrawCalls = renderer.LastStats().drawCalls;
            if (matchShots && shotPeak >= 4)
                shotsOk = shoot(FramePath(o.screenshotDir, "busiest")) && shotsOk;
        }
        // The frame number grows by one per pass, so the equality holds once: a match started at
        // frame 200 is pictured at 350.
        if (matchShots && match.Started() && frame == static_cast<int>(match.StartFrame()) + kStartShotFrame)
            shotsOk = shoot(FramePath(o.screenshotDir, "start")) && shotsOk;
        // Without the test for an end frame above 0, a match still running would match 0 + 60 and
        // be pictured at frame 60.
        if (matchShots && match.EndFrame() > 0 && frame == static_cast<int>(match.EndFrame()) + kEndShotFrame)
            shotsOk = shoot(FramePath(o.screenshotDir, "end")) && shotsOk;
        if (matchShots && match.EndFrame() > 0 &&
            frame == static_cast<int>(match.EndFrame()) + kResultShotFrame)
            shotsOk = shoot(FramePath(o.screenshotDir, "result")) && shotsOk;
        // The first time the scripted player has each panel open.
        if (matchShots)
            for (PanelShot& panel : panelShots)
                if (!panel.taken && PanelOpen(panel.which)) {
                    // Marked before the attempt, so a failed picture is not tried again in every
                    // frame the panel stays open.
                    panel.taken = true;
                    // The call stands left of the &&, so an earlier failure does not skip this
                    // picture, and shotsOk still remembers that failure.
                    shotsOk = shoot(FramePath(o.screenshotDir, panel.name)) && shotsOk;
                }
        if (frame == o.frames && !o.screenshot.empty()) shotsOk = shoot(o.screenshot) && shotsOk;
        if (std::find(shotFrames.begin(), shotFrames.end(), frame) != shotFrames.end())
            shotsOk = shoot(FramePath(o.screenshotDir, frame)) && shotsOk;
        // Presenting comes after the pictures, because the back buffer's content is not guaranteed
        // once it has been swapped.
        window->Present();
        if (o.stats) glView->Finish();  // so that the frame time includes the drawing
        // Taken before the pacer waits, so its sleep does not count as frame time; the presenting
        // does.
        frameMillis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        buildMicrosTotal += renderer.LastStats().buildMicros;
        if (!o.offscreen && !vsyncWorks) pacer.Wait(time.TargetFrameRate());
    }

    out << "Tollkeep " << (o.offscreen ? "offscreen" : "window") << " run ("
        << (path.level > 0 ? "level " + std::to_string(path.level) : std::string("menu")) << ")\n";
    out << "video " << window->VideoDriver() << ", " << (window->IsGles() ? "OpenGL ES" : "OpenGL") << " "
        << window->GlDescription() << ", " << window->PixelWidth() << " x " << window->PixelHeight()
        << " pixels; audio " << audioDriver << "\n";
    for (const std::string& line : match.Journal()) out << "  " << line << "\n";
    if (match.Started() || path.level > 0) match.PrintSummary(out);
    out << "frames: " << time.FrameCount() << ", physics steps: " << time.PhysicsStepCount()
        << ", scene loads: " << sceneChanges << ", active scene: " << engine.GetScenes().ActiveName() << "\n";
    for (const std::string& path : written) out << "screenshot: " << path << "\n";
    // The test for recorded frames also guards the divisions and the median below, since the loop
    // may have ended before its first frame.
    if (o.stats && !frameMillis.empty()) {
        const RenderStats& s = renderer.LastStats();
        // A copy is sorted and the middle element taken: of 5 frames the third, of 4 the third as
        // well, the upper of the two in the middle.
        std::vector<double> sorted = frameMillis;
        std::sort(sorted.begin(), sorted.end());
        double sum = 0;
        for (double v : frameMillis) sum += v;
        char line[256];
        std::snprintf(
            line, sizeof line,
            "stats: draw calls %d (peak %d), mesh instances %d, quads %d, frame build %.1f us (mean)\n"
            "stats: frame time %.2f ms median, %.2f ms mean, %.2f ms worst over %zu frames; peak memory %.1f "
            "MB\n",
            s.drawCalls, renderer.PeakDrawCalls(), s.meshInstances, s.quads,
            buildMicrosTotal / static_cast<double>(frameMillis.size()), sorted[sorted.size() / 2],
            sum / static_cast<double>(sorted.size()), sorted.back(), sorted.size(), PeakMegabytes());
        out << line;
        out << "stats: busiest moment " << match.PeakEnemies() << " enemies alive (frame "
            << match.PeakFrame() << "), draw calls " << busiestDrawCalls << " then\n";
    }
    // From here on glView points to nothing and must not be used.
    renderer.SetBackend(nullptr);  // GL objects go while the context is still there
    // A failed picture decides the exit code before a match without an end does.
    if (!shotsOk) return kExitCannotStart;
    if (untilEnd && !match.Ended()) {
        err << "tollkeep: the match did not end within " << kMaxOffscreenFrames << " frames\n";
        return kExitNoResult;
    }
    return kExitOk;
}

}  // namespace app
