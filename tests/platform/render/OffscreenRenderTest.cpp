// The GL backend on SDL's offscreen driver: a few real frames, read back and written as PNG.
// Skipped where no offscreen driver or GL context can be had; failed where a context opens but
// the renderer does not start (a shader the driver rejects is a fault of ours).
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "platform/input/Input.h"
#include "platform/render/Render.h"
#include "platform/ui/Ui.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

/// Opens an offscreen window of 320 × 180 and a GL renderer, or says why not.
struct Offscreen {
    std::unique_ptr<Window> window;
    std::unique_ptr<GlRenderer> renderer;
    std::string error;

    explicit Offscreen(bool gles) {
        WindowOptions o;
        o.offscreen = true;
        o.gles = gles;
        o.width = 320;
        o.height = 180;
        window = Window::Open(o, error);
        if (window) renderer = GlRenderer::Create(window->IsGles(), error);
    }
};

// No GL context here: nothing to test. A context whose driver refuses the renderer: a failure.
#define REQUIRE_OFFSCREEN_GL(gl)                                                          \
    if (!(gl).window) GTEST_SKIP() << "no offscreen GL here: " << (gl).error;             \
    ASSERT_TRUE((gl).renderer) << "a GL context opened (" << (gl).window->GlDescription() \
                               << ") but the renderer did not start: " << (gl).error

Color32 PixelAt(const std::vector<std::uint8_t>& rgba, int width, int x, int y) {
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

TEST(OffscreenRendering, AFewFramesDrawTheSceneAndAScreenshotIsAPictureOfIt) {
    Offscreen gl(false);
    REQUIRE_OFFSCREEN_GL(gl);
    GlRenderer* glr = gl.renderer.get();
    {
        Engine engine(EngineConfig{1.0f / 60.0f, 3, false});
        Renderer& r = Renderer::Of(engine);
        // The interface lays out against the input module's screen (the device backend reports it).
        Input::Of(engine).SetScreenSize(gl.window->PixelWidth(), gl.window->PixelHeight());
        r.SetBackend(std::move(gl.renderer));
        World& world = engine.GetWorld();
        SceneObject& cam = world.CreateObject("camera");
        cam.GetTransform().SetPosition({0, 0, -5});
        Camera& c = cam.AddComponent<Camera>();
        c.backgroundColor = {0, 0, 1, 1};
        SceneObject& box = world.CreateObject("box");
        box.GetTransform().SetRotation(Quat::Euler(20, 30, 0));
        box.AddComponent<MeshRenderer>().color = {1, 0, 0, 1};
        SceneObject& hud = world.CreateObject("HUD");
        hud.AddComponent<UiCanvas>().referenceResolution = {320, 180};
        SceneObject& label = world.CreateObject("label", &hud.GetTransform());
        UiRect& rect = label.AddComponent<UiRect>();
        rect.SetAnchors({0, 1}, {0, 1});
        rect.pivot = {0, 1};
        rect.size = {300, 40};
        label.AddComponent<UiText>().text = "Offscreen";
        engine.RunFrames(3);

        EXPECT_GE(r.LastStats().drawCalls, 2) << "the cube and the label";
        int w = 0, h = 0;
        std::vector<std::uint8_t> px;
        ASSERT_TRUE(glr->ReadPixels(w, h, px));
        ASSERT_EQ(w, gl.window->PixelWidth());
        ASSERT_EQ(h, gl.window->PixelHeight());
        const Color32 centre = PixelAt(px, w, w / 2, h / 2);
        EXPECT_GT(centre.r, 80) << "the lit red cube is in the middle";
        EXPECT_LT(centre.b, 40);
        const Color32 corner = PixelAt(px, w, w - 2, h - 2);  // bottom-right: background
        EXPECT_EQ(corner, (Color32{0, 0, 255, 255}));

        const auto file = std::filesystem::temp_directory_path() / "tollkeep-offscreen-test.png";
        std::string error;
        ASSERT_TRUE(WritePng(file.string(), w, h, px, error)) << error;
        std::ifstream in(file, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        if (!std::getenv("KEEP_PNG")) std::filesystem::remove(file);
        ASSERT_GT(bytes.size(), 100u);
        Texture decoded;
        ASSERT_TRUE(LoadImage(decoded, bytes));
        EXPECT_EQ(decoded.Width(), w);
        std::set<std::uint32_t> colours;
        for (std::size_t i = 0; i + 3 < decoded.Pixels().size(); i += 4) {
            const auto* p = &decoded.Pixels()[i];
            colours.insert(std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2]);
        }
        EXPECT_GT(colours.size(), 10u) << "not a single colour: a lit cube and antialiased glyphs";

        // Textures are uploaded once and then reused.
        engine.RunFrames(2);
        EXPECT_EQ(r.LastStats().textureUploads, 0);
        r.SetBackend(nullptr);  // GL objects go while the context is current
    }
}

TEST(OffscreenWindow, HandlesCloseAndTheFullscreenKeysAndPassesEveryEventOn) {
    Offscreen gl(false);
    REQUIRE_OFFSCREEN_GL(gl);
    Window& w = *gl.window;
    EXPECT_EQ(Camera::ScreenSize(), (Vec2{320, 180})) << "the camera follows the drawable";

    auto key = [](SDL_Keycode sym, Uint16 mod) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        return e;
    };
    int passedOn = 0;
    auto sink = [&](const SDL_Event&) { ++passedOn; };
    SDL_Event f11 = key(SDLK_F11, KMOD_NONE);
    SDL_PushEvent(&f11);
    w.PumpEvents(sink);
    EXPECT_TRUE(w.IsFullscreen());
    SDL_Event altEnter = key(SDLK_RETURN, KMOD_LALT);
    SDL_PushEvent(&altEnter);
    SDL_Event enter = key(SDLK_RETURN, KMOD_NONE);  // Enter alone toggles nothing
    SDL_PushEvent(&enter);
    w.PumpEvents(sink);
    EXPECT_FALSE(w.IsFullscreen());
    EXPECT_FALSE(w.CloseRequested());

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    w.PumpEvents(sink);
    EXPECT_TRUE(w.CloseRequested());
    EXPECT_GE(passedOn, 4) << "the window's own events reach the input backend too";
}

TEST(OffscreenRendering, TheShadersCompileForOpenGlEs) {
    Offscreen gl(true);
    if (gl.window && !gl.window->IsGles())
        GTEST_SKIP() << "no OpenGL ES context here (" << gl.window->GlDescription() << ")";
    REQUIRE_OFFSCREEN_GL(gl);
    EXPECT_TRUE(gl.window->IsGles());
}

}  // namespace
