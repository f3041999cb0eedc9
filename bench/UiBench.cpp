// Interface frame: a HUD-like canvas of N elements, laid out, hit by the pointer and turned into a
// draw list, as one frame of a game with its interface on screen does.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/Smoke.h"
#include "platform/core/Core.h"
#include "platform/input/Input.h"
#include "platform/ui/Ui.h"

using namespace engine;

namespace {

/// Ten elements: a panel in a canvas group, a button with a label, a radial-filled gauge, four
/// icons, a counter label and an empty holder.
void AddGroup(World& world, Transform& canvas, int index) {
    SceneObject& panel = world.CreateObject("panel" + std::to_string(index), &canvas);
    UiRect& pr = panel.AddComponent<UiRect>();
    pr.SetAnchors({0, 0}, {0, 0});
    pr.pivot = {0, 0};
    pr.position = {static_cast<float>(index % 10) * 190.0f, static_cast<float>(index / 10) * 200.0f};
    pr.size = {180, 190};
    panel.AddComponent<UiImage>().color = {0.1f, 0.1f, 0.1f, 0.8f};
    panel.AddComponent<UiCanvasGroup>().alpha = 0.9f;

    const auto child = [&](const char* name, Transform& parent, Vec2 min, Vec2 max) -> SceneObject& {
        SceneObject& o = world.CreateObject(name, &parent);
        UiRect& r = o.AddComponent<UiRect>();
        r.SetAnchors(min, max);
        r.SetOffsets({2, 2}, {-2, -2});
        return o;
    };
    SceneObject& button = child("button", panel.GetTransform(), {0, 0}, {1, 0.25f});
    button.AddComponent<UiImage>();
    button.AddComponent<UiButton>();
    SceneObject& caption = child("caption", button.GetTransform(), {0, 0}, {1, 1});
    UiText& ct = caption.AddComponent<UiText>();
    ct.text = "Upgrade";
    ct.fontSize = 24;
    ct.alignment = UiTextAlignment::Center;

    SceneObject& gauge = child("gauge", panel.GetTransform(), {0, 0.25f}, {0.5f, 0.75f});
    UiImage& gi = gauge.AddComponent<UiImage>();
    gi.fill = UiImageFill::Radial;
    gi.fillAmount = 0.37f;

    for (int i = 0; i < 4; ++i) {
        const float x = 0.5f + 0.125f * static_cast<float>(i);
        child("icon", panel.GetTransform(), {x, 0.25f}, {x + 0.125f, 0.5f}).AddComponent<UiImage>();
    }
    SceneObject& counter = child("counter", panel.GetTransform(), {0, 0.75f}, {1, 1});
    UiText& t = counter.AddComponent<UiText>();
    t.text = "<b>+" + std::to_string(index * 7) + "</b> coins";
    t.fontSize = 20;

    child("holder", panel.GetTransform(), {0.5f, 0.5f}, {1, 0.75f});
}

void BM_UiFrame(benchmark::State& state) {
    const int elements = static_cast<int>(state.range(0));
    Engine engine(EngineConfig{1.0f / 60.0f, 1, true});
    Input::Of(engine).SetScreenSize(1920, 1080);
    SceneObject& canvasObject = engine.GetWorld().CreateObject("HUD");
    canvasObject.AddComponent<UiCanvas>().referenceResolution = {1920, 1080};
    for (int g = 0; g * 10 < elements; ++g) AddGroup(engine.GetWorld(), canvasObject.GetTransform(), g);

    UiSystem& ui = UiSystem::Of(engine);
    ui.BuildDrawList();  // glyphs rasterised, text laid out once: the steady state is measured
    float x = 0;
    for (auto _ : state) {
        x = x > 1900 ? 0 : x + 37;
        benchmark::DoNotOptimize(ui.HitTest({x, 300}));
        const UiDrawList& list = ui.BuildDrawList();
        benchmark::DoNotOptimize(list.quads.data());
    }
    state.counters["quads"] = static_cast<double>(ui.DrawList().quads.size());
}
BENCHMARK(BM_UiFrame)->Arg(bench::Size(500))->Unit(benchmark::kMicrosecond);

}  // namespace
