// Toolkit benchmarks: the sequence runner, the event scheduler and the object pool.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/Smoke.h"
#include "platform/core/Core.h"
#include "toolkit/EventManagerTools.h"
#include "toolkit/PoolManager.h"
#include "toolkit/SequenceBuilder.h"

using namespace engine;
using namespace DorvanTools;

namespace {

EngineConfig BenchConfig() { return EngineConfig{1.0f / 60.0f, 1234, true}; }

/// A part of a pooled template with a couple of authored fields, so cloning has work to copy.
class BenchPart : public Component {
    ENGINE_COMPONENT(BenchPart, Component)
public:
    float speed = 3;
    int damage = 5;
    static void Describe(TypeBuilder<BenchPart>& t) {
        t.Field("speed", &BenchPart::speed).Field("damage", &BenchPart::damage);
    }
};
ENGINE_DEFINE_TYPE(BenchPart)

/// A template of 10 objects: a root with three children, each with two children of its own.
SceneObject& MakeTemplate(World& world) {
    SceneObject& root = world.CreateTemplate("Projectile");
    root.AddComponent<BenchPart>();
    for (int i = 0; i < 3; ++i) {
        SceneObject& child = world.CreateObject("Part", &root.GetTransform());
        child.AddComponent<BenchPart>();
        for (int j = 0; j < 2; ++j)
            world.CreateObject("Piece", &child.GetTransform()).AddComponent<BenchPart>();
    }
    return root;
}

}  // namespace

// One runner frame over N running sequences, each waiting on a long wait.
static void BM_SequenceRunner(benchmark::State& state) {
    Engine engine(BenchConfig());
    for (int i = 0; i < state.range(0); ++i)
        SequenceBuilder::Sequence()->WaitForSeconds(1e9f)->Append([] {})->Run();
    engine.RunFrame();  // starts the runner
    SequencerTools& runner = *SequencerTools::instance;
    for (auto _ : state) runner.OnFrame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SequenceRunner)->Arg(bench::Size(1000));

// One scheduler frame over N entries of the endless and long-waiting kinds.
static void BM_EventScheduler(benchmark::State& state) {
    Engine engine(BenchConfig());
    for (int i = 0; i < state.range(0); ++i) {
        switch (i % 4) {
            case 0: {
                auto e = std::make_shared<EventEntryBase::InfiniteLoop_DeltaTimeEventEntry>();
                e->killSwitchPredicate = [] { return false; };
                EventManagerTools::StartEvent(e);
                break;
            }
            case 1: {
                auto e = std::make_shared<EventEntryBase::DelayedTimeCallEventEntry>();
                e->waitForSeconds = 1e9f;
                EventManagerTools::StartEvent(e);
                break;
            }
            case 2: {
                auto e = std::make_shared<EventEntryBase::Timer_DeltaTimeEventEntry>();
                e->duration = 1e9f;
                EventManagerTools::StartEvent(e);
                break;
            }
            default: {
                auto e = std::make_shared<EventEntryBase::InfiniteLoop_ThresholdEventEntry>();
                e->killSwitchPredicate = [] { return false; };
                e->waitForSeconds = 1e9f;
                EventManagerTools::StartEvent(e);
                break;
            }
        }
    }
    engine.RunFrame();  // starts the scheduler
    EventManagerTools& scheduler = *EventManagerTools::instance;
    for (auto _ : state) scheduler.OnFrame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EventScheduler)->Arg(bench::Size(10000))->Unit(benchmark::kMicrosecond);

// Handing out a pooled 10-object template and returning it.
static void BM_PoolReuse(benchmark::State& state) {
    Engine engine(BenchConfig());
    SceneObject& tmpl = MakeTemplate(engine.GetWorld());
    PoolManager::Remove(*PoolManager::Create<SceneObject>(tmpl, {}, Quat::Identity()));
    float x = 0;
    for (auto _ : state) {
        SceneObject* o = PoolManager::Create<SceneObject>(tmpl, {x += 1, 0, 0}, Quat::Identity());
        benchmark::DoNotOptimize(o);
        PoolManager::Remove(*o);
    }
}
BENCHMARK(BM_PoolReuse);

// The same hand-out done by cloning the template and destroying the clone.
static void BM_PoolReuse_CloneAndDestroyBaseline(benchmark::State& state) {
    Engine engine(BenchConfig());
    World& world = engine.GetWorld();
    SceneObject& tmpl = MakeTemplate(world);
    float x = 0;
    for (auto _ : state) {
        SceneObject& o = world.Clone(tmpl, Vec3{x += 1, 0, 0}, Quat::Identity());
        benchmark::DoNotOptimize(&o);
        world.Destroy(o);
        world.FlushDestruction();
    }
}
BENCHMARK(BM_PoolReuse_CloneAndDestroyBaseline);
