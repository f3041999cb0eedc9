// Engine core benchmarks: hook dispatch, cloning, routine resumption.
#include <benchmark/benchmark.h>

#include "bench/Smoke.h"
#include "platform/core/Core.h"

using namespace engine;

namespace {

// Times three engine paths one at a time: a frame hook call, the clone of an object tree, and the
// resumption of a waiting routine. Every benchmark builds its own Engine, fills its World by the
// size in range(0), and leaves only the measured call inside the timed loop. Ticker and Sleeper do
// almost nothing, so the time is mostly the engine's own dispatch, while Payload gives the cloner
// fields of several kinds to handle.
class Ticker : public Component {
    ENGINE_COMPONENT(Ticker, Component)
public:
    int ticks = 0;
    void OnFrame() override { ++ticks; }
};
ENGINE_DEFINE_TYPE(Ticker)

class Payload : public Component {
    ENGINE_COMPONENT(Payload, Component)
public:
    float speed = 1;
    int hits = 3;
    std::string label = "payload";
    Vec3 offset{1, 2, 3};
    Ref<SceneObject> link;
    static void Describe(TypeBuilder<Payload>& t) {
        t.Field("speed", &Payload::speed)
            .Field("hits", &Payload::hits)
            .Field("label", &Payload::label)
            .Field("offset", &Payload::offset)
            .Field("link", &Payload::link);
    }
};
ENGINE_DEFINE_TYPE(Payload)

class Sleeper : public Component {
    ENGINE_COMPONENT(Sleeper, Component)
public:
    Routine Loop() {
        // Never finishes: it suspends again after each resumption, so the same routines serve
        // every iteration.
        for (;;) co_await NextFrame{};
    }
};
ENGINE_DEFINE_TYPE(Sleeper)

}  // namespace

// One frame's frame hooks over N live components (the rest of the frame is nearly empty).
static void BM_FrameHooks(benchmark::State& state) {
    Engine engine;
    World& world = engine.GetWorld();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) world.CreateObject("t").AddComponent<Ticker>();
    engine.RunFrame();  // start hooks
    for (auto _ : state) world.RunFrameHooks();
    state.SetItemsProcessed(state.iterations() * n);
    // kIsRate divides by the elapsed time and kInvert turns the result over, giving seconds per
    // hook: 10000 hooks in 50 us come out as 5e-9.
    state.counters["ns_per_hook"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameHooks)->Arg(bench::Size(10000));

// Cloning a template of N objects with 1.5 components each (20 objects, 30 components).
static void BM_CloneTemplate(benchmark::State& state) {
    Engine engine;
    World& world = engine.GetWorld();
    const int n = static_cast<int>(state.range(0));
    SceneObject& root = world.CreateTemplate("tmpl");
    std::vector<SceneObject*> objects{&root};
    // Parent i / 3 is below i, so it already exists. Objects 1 and 2 hang from the root, 3 to 5
    // from object 1, and 19 from 6, three levels below the root.
    for (int i = 1; i < n; ++i)
        objects.push_back(
            &world.CreateObject("part", &objects[static_cast<std::size_t>(i / 3)]->GetTransform()));
    // With n = 20 the first 20 passes give every object one Payload, and the last 10 give objects
    // 0 to 9 a second.
    for (int i = 0; i < n * 3 / 2; ++i) {
        Payload& p = objects[static_cast<std::size_t>(i % n)]->AddComponent<Payload>();
        // The link stays within the template: i = 3 links to object 21 % 20 = 1.
        p.link = objects[static_cast<std::size_t>((i * 7) % n)];
    }
    for (auto _ : state) {
        SceneObject& c = world.Clone(root, Vec3{1, 0, 0}, Quat::Identity());
        benchmark::DoNotOptimize(&c);
        // Destruction runs off the clock, and the world is back to its size before the next clone.
        state.PauseTiming();
        world.Destroy(c);
        world.FlushDestruction();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CloneTemplate)->Arg(bench::Size(20))->Unit(benchmark::kMicrosecond);

// N routines each waiting one frame: one frame-wait pass resumes all of them.
static void BM_RoutineResume(benchmark::State& state) {
    Engine engine;
    World& world = engine.GetWorld();
    const int n = static_cast<int>(state.range(0));
    Sleeper& s = world.CreateObject("s").AddComponent<Sleeper>();
    for (int i = 0; i < n; ++i) s.StartRoutine(s.Loop());
    for (auto _ : state) engine.RunFrame();
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["ns_per_resume"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RoutineResume)->Arg(bench::Size(10000));
