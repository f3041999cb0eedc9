// Renderer, CPU half: building one frame's draw lists (the interface's and the renderer's) for a
// busy match: N enemies (a capsule with a visor and a world-space health bar of two images),
// N / 10 turrets (base, head and barrel), a HUD, and the main camera looking down at the field.
// The enemies move between iterations, so their placements are recomputed as in a real frame.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/Smoke.h"
#include "platform/core/Core.h"
#include "platform/input/Input.h"
#include "platform/render/Render.h"
#include "platform/ui/Ui.h"

using namespace engine;

namespace {

// The mesh name also serves as the object's name. Position and scale are local, so a part follows
// its parent and inherits its scale. The renderer is returned so that a caller can hang further
// parts on it or rotate it.
MeshRenderer& Part(World& world, Transform& parent, const char* mesh, Vec3 local, Vec3 scale, Color color) {
    SceneObject& o = world.CreateObject(mesh, &parent);
    o.GetTransform().SetLocalPosition(local);
    o.GetTransform().SetLocalScale(scale);
    MeshRenderer& r = o.AddComponent<MeshRenderer>();
    r.mesh = mesh;
    r.color = color;
    return r;
}

// Enemies fill a grid row by row, 0.8 apart: with 50 columns, enemy 123 is in column 23 of row 2,
// at x 18.4 and z 1.6. `columns` must not be zero. Moving the returned root carries the body,
// visor and bar along, so each move outdates the placements of the whole subtree.
SceneObject& Enemy(World& world, int i, int columns) {
    SceneObject& e = world.CreateObject("enemy" + std::to_string(i));
    e.GetTransform().SetPosition(
        {static_cast<float>(i % columns) * 0.8f, 0, static_cast<float>(i / columns) * 0.8f});
    Part(world, e.GetTransform(), "capsule", {0, 0.4f, 0}, {0.4f, 0.4f, 0.4f}, {0.9f, 0.5f, 0.2f, 1});
    Part(world, e.GetTransform(), "cube", {0, 0.66f, -0.16f}, {0.22f, 0.07f, 0.1f}, {0.1f, 0.1f, 0.15f, 1});
    SceneObject& bar = world.CreateObject("bar", &e.GetTransform());
    bar.GetTransform().SetLocalPosition({0, 1.1f, 0});
    // Shrinks the 100 by 16 canvas to 0.6 by 0.096 world units, a little wider than the body.
    bar.GetTransform().SetLocalScale({0.006f, 0.006f, 0.006f});
    bar.AddComponent<UiCanvas>().mode = UiCanvasMode::WorldSpace;
    bar.AddComponent<UiRect>().size = {100, 16};
    world.CreateObject("back", &bar.GetTransform()).AddComponent<UiImage>().color = {0.1f, 0.1f, 0.1f, 0.8f};
    SceneObject& fill = world.CreateObject("fill", &bar.GetTransform());
    UiRect& fr = fill.AddComponent<UiRect>();
    // The anchors stretch the fill over the whole bar, so the size below is a difference from the
    // parent's: 96 by 12 inside 100 by 16.
    fr.SetAnchors({0, 0}, {1, 1});
    fr.size = {-4, -4};
    UiImage& fi = fill.AddComponent<UiImage>();
    fi.color = {0.35f, 0.85f, 0.35f, 1};
    fi.fill = UiImageFill::Horizontal;
    // Runs from 0.05 to 0.95 over ten enemies (enemy 7 gets 0.75), so no bar is quite empty or
    // full.
    fi.fillAmount = static_cast<float>(i % 10) / 10.0f + 0.05f;
    return e;
}

// Same row-by-row grid as the enemies, but 3 apart and shifted by -2: with 15 columns, turret 17
// stands at x 4, z 1.
void Turret(World& world, int i, int columns) {
    SceneObject& t = world.CreateObject("turret" + std::to_string(i));
    t.GetTransform().SetPosition(
        {static_cast<float>(i % columns) * 3.0f - 2, 0, static_cast<float>(i / columns) * 3.0f - 2});
    Part(world, t.GetTransform(), "cylinder", {0, 0.25f, 0}, {0.8f, 0.25f, 0.8f}, {0.5f, 0.5f, 0.55f, 1});
    MeshRenderer& head =
        Part(world, t.GetTransform(), "cube", {0, 0.7f, 0}, {0.6f, 0.4f, 0.6f}, {0.3f, 0.4f, 0.8f, 1});
    // The barrel hangs on the head, so the head's scale applies to it too: its offset of 0.6
    // becomes 0.36 along z. The quarter turn about x lays the upright cylinder along z.
    Part(world, head.GetTransform(), "cylinder", {0, 0, 0.6f}, {0.2f, 0.5f, 0.2f}, {0.2f, 0.2f, 0.2f, 1})
        .GetTransform()
        .SetLocalRotation(Quat::Euler(90, 0, 0));
}

void Hud(World& world) {
    SceneObject& hud = world.CreateObject("HUD");
    hud.AddComponent<UiCanvas>().referenceResolution = {1280, 720};
    const char* labels[] = {"Health 20", "Coins 350", "Wave 3/5", "x1"};
    for (int i = 0; i < 4; ++i) {
        SceneObject& o = world.CreateObject(labels[i], &hud.GetTransform());
        UiRect& r = o.AddComponent<UiRect>();
        // Anchor and pivot are both the top left corner, so a negative y moves the panel down into
        // the screen. Panels 200 wide at steps of 220 leave gaps of 20.
        r.SetAnchors({0, 1}, {0, 1});
        r.pivot = {0, 1};
        r.position = {20.0f + 220.0f * static_cast<float>(i), -16};
        r.size = {200, 56};
        o.AddComponent<UiImage>().color = {0, 0, 0, 0.5f};
        SceneObject& text = world.CreateObject("text", &o.GetTransform());
        UiText& t = text.AddComponent<UiText>();
        t.text = labels[i];
        t.fontSize = 30;
        t.alignment = UiTextAlignment::Center;
    }
}

// Reading the position is what brings a placement up to date; DoNotOptimize keeps the otherwise
// unused read from being dropped.
void SettleTree(Transform& t) {
    benchmark::DoNotOptimize(t.Position());
    for (Transform* c : t.Children()) SettleTree(*c);
}
void Settle(World& world) {
    for (SceneObject* root : world.Roots()) SettleTree(root->GetTransform());
}

/// `settled`: placements are brought up to date before each build, as when the frame's hooks and
/// physics have read them already; otherwise the build is the first to read the moved ones.
void RenderSubmit(benchmark::State& state, bool settled) {
    const int enemies = static_cast<int>(state.range(0));
    Engine engine(EngineConfig{1.0f / 60.0f, 1, true});
    Input::Of(engine).SetScreenSize(1280, 720);
    Camera::SetScreenSize({1280, 720});
    World& world = engine.GetWorld();
    const int columns = 50;
    SceneObject& cam = world.CreateObject("camera");
    cam.GetTransform().SetPosition({20, 30, -14});
    cam.GetTransform().SetRotation(Quat::Euler(50, 0, 0));
    cam.AddComponent<Camera>().isMain = true;
    world.CreateObject("sun").AddComponent<Light>().GetTransform().SetRotation(Quat::Euler(50, -30, 0));
    // These pointers are used throughout the timed loop, so no enemy may be destroyed before it
    // ends.
    std::vector<Transform*> moving;
    for (int i = 0; i < enemies; ++i) moving.push_back(&Enemy(world, i, columns).GetTransform());
    // Integer division: 2000 enemies give 200 turrets, fewer than 10 give none.
    for (int i = 0; i < enemies / 10; ++i) Turret(world, i, 15);
    Hud(world);

    Renderer& renderer = Renderer::Of(engine);
    renderer.BuildFrame();  // glyphs rasterised and text laid out once: the steady state is measured
    float step = 0;
    double uiMicros = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Climbs to just over 1 and restarts; the z direction flips halfway, so the enemies sway
        // in z instead of drifting off.
        step = step > 1 ? 0 : step + 0.01f;
        for (Transform* t : moving) t->Translate({0.01f, 0, step > 0.5f ? 0.01f : -0.01f});
        // Runs while the clock is paused, so the cost of refreshing placements is left out here;
        // unsettled, it falls inside BuildFrame.
        if (settled) Settle(world);
        state.ResumeTiming();
        const FrameDrawList& f = renderer.BuildFrame();
        benchmark::DoNotOptimize(f.instances.data());
        uiMicros += renderer.LastStats().uiBuildMicros;
    }
    // Mean interface build time per iteration, to set against the whole build. The counters below
    // describe only the last frame built.
    state.counters["uiUs"] = uiMicros / static_cast<double>(state.iterations());
    const FrameDrawList& f = renderer.LastFrame();
    state.counters["drawCalls"] = static_cast<double>(f.DrawCalls());
    state.counters["instances"] = static_cast<double>(f.instances.size());
    state.counters["culled"] = static_cast<double>(f.counts.meshesCulled);
    state.counters["quads"] = static_cast<double>(f.QuadCount());
}
void BM_RenderSubmit(benchmark::State& state) { RenderSubmit(state, false); }
void BM_RenderSubmitSettled(benchmark::State& state) { RenderSubmit(state, true); }
BENCHMARK(BM_RenderSubmit)->Arg(bench::Size(2000))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderSubmitSettled)->Arg(bench::Size(2000))->Unit(benchmark::kMicrosecond);

}  // namespace
