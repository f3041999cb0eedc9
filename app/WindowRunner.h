#pragma once
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "app/MenuPilot.h"
#include "app/RunDriver.h"

namespace app {

struct WindowRunOptions {
    bool offscreen = false;  // SDL's offscreen driver; also taken when there is no display
    bool gles = false;       // ask for OpenGL ES 3.0
    bool fullscreen = false;
    int width = 1280, height = 720;
    int frames = -1;  // -1: until the window is closed (offscreen: until the match ends)
    std::uint64_t seed = 1;
    std::string screenshot;     // PNG of the last frame
    std::string screenshotDir;  // PNGs at a quarter, half, three quarters and the end of the
                                // frames; with no frame count (offscreen) the match's start,
                                // busiest moment and end: start.png, busiest.png, end.png
    bool stats = false;         // print draw calls and timings at the end
    MenuPath path;              // level 0: the player picks (offscreen: level 1, unless stayInMenu)
    bool stayInMenu = false;    // --menu / --level-selection: pick no level
    /// A replay: makes the driver that gives every frame its input, once the engine exists. The
    /// run then takes the fixed frame time and the scripted input (in a window too), presses
    /// only what `path` asks and ends when the driver is done.
    std::function<std::unique_ptr<RunDriver>(engine::Engine&)> driver;
};

/// Starts the game in a window (or offscreen) with the GL renderer, SDL input and SDL audio: the
/// start-up scene, then the menu. A window waits there for the player unless a level was asked
/// for; an offscreen run presses the level's entry through the interface (level 1 by default)
/// and plays the match to its end. Prints what happened. Offscreen runs use a fixed frame time
/// and the seed, so their frames and screenshots repeat. Returns the process's exit code
/// (ExitCodes.h).
int RunWindowed(WindowRunOptions options, std::ostream& out, std::ostream& err);

}  // namespace app
