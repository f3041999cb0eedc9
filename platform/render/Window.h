#pragma once
// The game's window: an SDL2 window with an OpenGL 3.3 core context (or OpenGL ES 3.0 when
// asked or when desktop GL is missing), or the same on SDL's offscreen video driver (EGL, no
// display server) for screenshots and tests.
//
// The window handles its own events (close, resize, the fullscreen toggle on F11 or
// Alt+Enter) and passes every event on to a sink, usually the input backend (SdlInput). It
// keeps Camera's screen size equal to its drawable in pixels.
//
// One window per process; main thread only. SDL types stay out of this header.
#include <functional>
#include <memory>
#include <string>

union SDL_Event;

namespace engine {

struct WindowOptions {
    std::string title;               // empty: the product's (ProductIdentity::windowTitle)
    int width = 1280, height = 720;  // points (pixels unless the screen scales)
    bool offscreen = false;          // SDL's offscreen driver: no display needed, nothing shown
    bool fullscreen = false;         // desktop-sized borderless fullscreen
    bool gles = false;               // ask for OpenGL ES 3.0 instead of desktop GL 3.3 core
};

class Window {
public:
    /// Opens the window and makes its GL context current. Null, with the reason in `error`, when
    /// there is no display (and no offscreen driver was asked for), SDL's video fails or no
    /// suitable GL context can be made.
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Whether a display server is reachable (an X11 or Wayland display is named).
    static bool HasDisplay();

    /// Handles the window's events and hands each event to `sink` (may be empty).
    void PumpEvents(const std::function<void(const SDL_Event&)>& sink);
    /// The user closed the window (or the system asked the program to quit).
    bool CloseRequested() const;

    void SetFullscreen(bool on);
    bool IsFullscreen() const;
    void ToggleFullscreen() { SetFullscreen(!IsFullscreen()); }

    /// 0: no vertical sync, 1: every refresh, 2: every second refresh (1 where 2 is refused).
    /// Returns false when the driver refuses vertical sync altogether.
    bool SetSwapInterval(int interval);
    /// Shows the frame drawn since the last call.
    void Present();

    /// Size in points (mouse coordinates) and of the drawable in pixels.
    int Width() const;
    int Height() const;
    int PixelWidth() const;
    int PixelHeight() const;

    bool IsOffscreen() const;
    bool IsGles() const;
    /// "offscreen" / "x11" / ..., and the GL version and renderer strings, for logs.
    std::string VideoDriver() const;
    std::string GlDescription() const;

private:
    struct Impl;
    explicit Window(std::unique_ptr<Impl> impl);
    void UpdateSize();
    std::unique_ptr<Impl> m_impl;
};

}  // namespace engine
