// Enemy benchmarks: memory of one enemy with its health bar.
//
// BM_EnemyMemory clones N enemy templates (root with kinematic body, capsule, traveler, stats,
// sounds and audio source; sensor child with a trigger sphere and the navigator; effect holder)
// into a match with its controller and health-bar canvas, runs one frame so that every start
// hook has made its health bar and the physics world holds every collider, and reports the heap
// bytes still held per enemy (malloc's usable sizes, allocated minus freed) and the allocations
// made per enemy.
//
// The counting comes from a replacement of the global operator new/delete in this binary. It is
// shared by every benchmark of tollkeep_bench, so it counts only while a benchmark switches it on
// (AllocationCounter::Enable); otherwise it costs one relaxed atomic load per allocation.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "bench/Smoke.h"
#include "game/enemies/EnemySounds.h"
#include "game/enemies/EnemyStats.h"
#include "game/enemies/GUI_EnemyHealth.h"
#include "game/enemies/MapNavigator.h"
#include "game/enemies/PathTraveler.h"
#include "game/match/GameController.h"
#include "platform/audio/Audio.h"
#include "platform/core/Core.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Ui.h"

namespace {

struct AllocationCounter {
    static inline std::atomic<bool> enabled{false};
    static inline std::atomic<long long> liveBytes{0};
    static inline std::atomic<long long> allocations{0};

    static void Enable() {
        liveBytes = 0;
        allocations = 0;
        enabled.store(true, std::memory_order_relaxed);
    }
    static void Disable() { enabled.store(false, std::memory_order_relaxed); }
    static void Allocated(void* p) {
        if (p && enabled.load(std::memory_order_relaxed)) {
            liveBytes.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
            allocations.fetch_add(1, std::memory_order_relaxed);
        }
    }
    static void Freed(void* p) {
        if (p && enabled.load(std::memory_order_relaxed))
            liveBytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
    }
};

void* Allocate(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    AllocationCounter::Allocated(p);
    return p;
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    const std::size_t a = static_cast<std::size_t>(alignment);
    void* p = std::aligned_alloc(a, (size + a - 1) / a * a);
    if (!p) throw std::bad_alloc();
    AllocationCounter::Allocated(p);
    return p;
}

void Release(void* p) noexcept {
    AllocationCounter::Freed(p);
    std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }

namespace {
using namespace engine;

/// The health bar and the enemy as the shipped templates build them.
SceneObject& EnemyTemplate(World& world) {
    SceneObject& bar = world.CreateTemplate("HealthBar");
    bar.AddComponent<UiRect>().size = {1, 0.15f};
    bar.AddComponent<UiImage>();
    auto& gui = bar.AddComponent<game::GUI_EnemyHealth>();
    SceneObject& fill = world.CreateObject("Fill", &bar.GetTransform());
    fill.AddComponent<UiRect>().Stretch();
    auto& image = fill.AddComponent<UiImage>();
    image.fill = UiImageFill::Horizontal;
    gui.filledImage = &image;

    SceneObject& root = world.CreateTemplate("Walker");
    root.SetTag("Enemy");
    root.SetLayer(game::EnemyStats::kEnemyLayer);
    root.AddComponent<KinematicBody>();
    root.AddComponent<CapsuleCollider>().SetRadius(0.3f);
    root.AddComponent<game::PathTraveler>().speed = 1.5f;
    auto& source = root.AddComponent<AudioSource>();
    root.AddComponent<game::EnemySounds>().hitAudioSource = &source;
    auto& stats = root.AddComponent<game::EnemyStats>();
    stats.healthGuiPrefab = &bar;
    SceneObject& sensor = world.CreateObject("Sensor", &root.GetTransform());
    auto& sphere = sensor.AddComponent<SphereCollider>();
    sphere.SetRadius(0.1f);
    sphere.SetTrigger(true);
    sensor.AddComponent<game::MapNavigator>();
    SceneObject& holder = world.CreateObject("EffectHolder", &root.GetTransform());
    stats.effectHolder = &holder;
    return root;
}

}  // namespace

static void BM_EnemyMemory(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    EngineConfig config;
    config.seed = 1;
    Engine engine(config);
    World& world = engine.GetWorld();
    world.CreateObject("GameController").AddComponent<game::GameController>().maxHealth = 10;
    world.CreateObject("EnemyHealthCanvas").AddComponent<UiCanvas>().mode = UiCanvasMode::WorldSpace;
    SceneObject& enemy = EnemyTemplate(world);
    engine.RunFrame();

    long long bytes = 0, allocations = 0;
    std::vector<SceneObject*> clones;
    clones.reserve(static_cast<std::size_t>(n));
    for (auto _ : state) {
        AllocationCounter::Enable();
        for (int i = 0; i < n; ++i)
            clones.push_back(
                &world.Clone(enemy, Vec3{static_cast<float>(i % 100) * 2, 0, static_cast<float>(i / 100) * 2},
                             Quat::Identity()));
        engine.RunFrame();  // start hooks (health bars), one physics step
        AllocationCounter::Disable();
        bytes = AllocationCounter::liveBytes.load();
        allocations = AllocationCounter::allocations.load();

        state.PauseTiming();
        for (SceneObject* c : clones) world.Destroy(*c);
        clones.clear();
        engine.RunFrame();
        engine.RunFrame();  // health bars notice their enemy is gone
        state.ResumeTiming();
    }
    state.counters["bytes_per_enemy"] = static_cast<double>(bytes) / n;
    state.counters["allocs_per_enemy"] = static_cast<double>(allocations) / n;
}
BENCHMARK(BM_EnemyMemory)->Arg(bench::Size(1000))->Unit(benchmark::kMillisecond)->Iterations(3);
