/*
 * Opens one SDL window with an OpenGL context and keeps its size, close request and fullscreen
 * state up to date. Open starts SDL video, tries the requested GL flavour and then the other, and
 * returns a Window only once a context is current. From then on PumpEvents drains SDL's queue,
 * updates the shared Impl state and forwards each event, while Present ends a frame. Size changes
 * go through UpdateSize, which also passes the drawable size to Camera. Impl owns the SDL handles,
 * and its destructor releases them and stops video.
 */
#include "platform/render/Window.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>

#include "platform/core/Identity.h"
#include "platform/render/Camera.h"
#include "platform/render/DriverAllocations.h"

namespace engine {

// After TryContext returns, window and context are either both set or both null. A second attempt
// can therefore start afresh, and the destructor never releases a handle twice.
struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool offscreen = false;
    bool gles = false;
    // Nothing here clears this flag, so a close request stays set for the life of the window.
    bool closeRequested = false;
    // All four stay zero until the first UpdateSize, which Open calls before handing the window
    // out.
    int width = 0, height = 0, pixelWidth = 0, pixelHeight = 0;

    /// Makes a window and context of one GL flavour; false (nothing left open) when it fails.
    bool TryContext(const WindowOptions& o, bool gles, std::string& error) {
        const std::string title = o.title.empty() ? ProductIdentity::Current().windowTitle : o.title;
        Impl& w = *this;
        // GL attributes are global to SDL and outlive a failed attempt, so each attempt starts
        // from the defaults.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                            gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        w.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                    o.height, flags);
        if (!w.window) {
            error = std::string("SDL_CreateWindow: ") + SDL_GetError();
            return false;
        }
        w.context = SDL_GL_CreateContext(w.window);
        if (!w.context || SDL_GL_MakeCurrent(w.window, w.context) != 0) {
            error = std::string(gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core") + " context: " + SDL_GetError();
            if (w.context) SDL_GL_DeleteContext(w.context);
            SDL_DestroyWindow(w.window);
            w.context = nullptr;
            w.window = nullptr;
            return false;
        }
        // Needs the current context made above. The result is ten times the major version plus the
        // minor: a desktop 3.2 context gives 32, which fails the core minimum of 33 and is
        // reported as "3.2", while ES 3.0 gives 30 and passes.
        const int version = epoxy_gl_version();
        if (version < 30 || (!gles && version < 33)) {
            error = "the GL context is version " + std::to_string(version / 10) + "." +
                    std::to_string(version % 10);
            SDL_GL_DeleteContext(w.context);
            SDL_DestroyWindow(w.window);
            w.context = nullptr;
            w.window = nullptr;
            return false;
        }
        w.gles = gles;
        KeepDriverLoaded();
        return true;
    }

    // The context goes before its window, and video stops last because both depend on it.
    ~Impl() {
        ENGINE_DRIVER_ALLOCATIONS;
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

namespace {

// A variable that is set but empty counts as unset.
bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

}  // namespace

bool Window::HasDisplay() { return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY"); }

Window::Window(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
Window::~Window() = default;

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& error) {
    ENGINE_DRIVER_ALLOCATIONS;
    if (!options.offscreen && !HasDisplay()) {
        error = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return nullptr;
    }
    // The driver is picked when video starts; a hint left from an earlier window must not stick.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // SDL reads this hint while video initialises, so it has to be set before SDL_InitSubSystem.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, options.offscreen ? "offscreen" : "");
    // Touches are reported as touches, mouse clicks as clicks: no synthesised doubles.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("SDL video (") + (options.offscreen ? "offscreen driver" : "display") +
                "): " + SDL_GetError();
        return nullptr;
    }
    // Created only after video has started, because its destructor stops video; the earlier
    // returns have nothing to undo.
    auto impl = std::make_unique<Impl>();
    impl->offscreen = options.offscreen;
    std::string firstError;
    // The fallback works both ways: a request for ES can end up with desktop GL, so IsGles reports
    // what was obtained rather than what was asked for.
    if (!impl->TryContext(options, options.gles, firstError)) {
        std::string secondError;
        if (!impl->TryContext(options, !options.gles, secondError)) {
            error = firstError + "; " + secondError;
            return nullptr;  // Impl's destructor stops video again
        }
    }
    std::unique_ptr<Window> w(new Window(std::move(impl)));
    w->UpdateSize();
    return w;
}

// On a screen scaled by two, a 1280x720 window has a 2560x1440 drawable. If SDL reports an empty
// drawable, the size in points stands in for it.
void Window::UpdateSize() {
    Impl& w = *m_impl;
    SDL_GetWindowSize(w.window, &w.width, &w.height);
    SDL_GL_GetDrawableSize(w.window, &w.pixelWidth, &w.pixelHeight);
    if (w.pixelWidth < 1 || w.pixelHeight < 1) {
        w.pixelWidth = w.width;
        w.pixelHeight = w.height;
    }
    Camera::SetScreenSize({static_cast<float>(w.pixelWidth), static_cast<float>(w.pixelHeight)});
}

void Window::PumpEvents(const std::function<void(const SDL_Event&)>& sink) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: m_impl->closeRequested = true; break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_RESIZED)
                    UpdateSize();
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) m_impl->closeRequested = true;
                break;
            case SDL_KEYDOWN:
                // Key repeats are skipped, otherwise holding the key would flip the mode back and
                // forth.
                if (!e.key.repeat && (e.key.keysym.sym == SDLK_F11 ||
                                      (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT))))
                    ToggleFullscreen();
                break;
            default: break;
        }
        // The sink runs after the window's own handling, so on a resize it already sees the new
        // size.
        if (sink) sink(e);
    }
}

bool Window::CloseRequested() const { return m_impl->closeRequested; }

void Window::SetFullscreen(bool on) {
    SDL_SetWindowFullscreen(m_impl->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // Refreshes the size at once instead of waiting for the resize event to be pumped.
    UpdateSize();
}

bool Window::IsFullscreen() const {
    return (SDL_GetWindowFlags(m_impl->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

bool Window::SetSwapInterval(int interval) {
    // SDL takes -1 as a request for adaptive sync; negative values become 0 here, which turns sync
    // off.
    if (interval < 0) interval = 0;
    if (SDL_GL_SetSwapInterval(interval) == 0) return true;
    // If 2 is refused, 1 is tried and success still returns true. A refused 0 or 1 returns false
    // without a retry.
    return interval > 1 && SDL_GL_SetSwapInterval(1) == 0;
}

void Window::Present() {
    // Swapping a pbuffer (the offscreen driver) neither waits nor throttles, so a threaded
    // software rasteriser would queue frame after frame (and their memory) while the game runs
    // ahead: each offscreen frame is finished before the next begins.
    if (m_impl->offscreen) glFinish();
    SDL_GL_SwapWindow(m_impl->window);
}

int Window::Width() const { return m_impl->width; }
int Window::Height() const { return m_impl->height; }
int Window::PixelWidth() const { return m_impl->pixelWidth; }
int Window::PixelHeight() const { return m_impl->pixelHeight; }
bool Window::IsOffscreen() const { return m_impl->offscreen; }
bool Window::IsGles() const { return m_impl->gles; }

std::string Window::VideoDriver() const {
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "none";
}

std::string Window::GlDescription() const {
    auto str = [](GLenum name) {
        const auto* s = reinterpret_cast<const char*>(glGetString(name));
        return std::string(s ? s : "?");
    };
    return str(GL_VERSION) + " on " + str(GL_RENDERER);
}

}  // namespace engine
