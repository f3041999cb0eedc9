// Physics benchmarks.
//
// BM_PhysicsStep/N: N kinematic enemies (a solid capsule on the body, a small trigger sphere on
// a child that notes the tiles it enters) walk straight lines at 2 to 4 units per second over a
// 25 x 20 grid of 4 x 4 static trigger boxes (500 path tiles, faces touching), turning back at
// the edges; 200 turrets each run a sphere query of radius 4 per step on the enemies' layer
// and pick the first enemy in it. The scene is PhysicsScene.h's, shared with
// BM_PhysicsStepBulletWorld. One frame is one physics step of 0.02 s. Reported per step
// (medians over the run):
//   step_us         the whole frame: walkers' and turrets' physics hooks plus the physics step
//   module_us       Physics::PhysicsStep alone, split into moves_us, sync_us (collider
//                   updates), detect_us (pair search, exact tests, events) and dispatch_us
//   shape_tests_us  the exact tests within detect_us; bullet_us the part left to Bullet's GJK
//   queries_us      the 200 sphere queries
//   first_ray_us    one ray cast after 20 more steps (it brings Bullet's objects up to date)
// The module figures and queries_us come from a second pass with the timers on, which add a
// little overhead of their own; step_us is measured with them off.
//
// BM_Raycast/N: one ray cast at a time among N colliders (spheres and boxes scattered over a
// 100 x 100 area), rays from random points above the area aimed at random points on it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/PhysicsScene.h"
#include "bench/Smoke.h"
#include "platform/physics/Physics.h"

using namespace engine;

namespace {

using namespace bench::physics_scene;

class BenchPathTile : public Component {
    ENGINE_COMPONENT(BenchPathTile, Component)
};
ENGINE_DEFINE_TYPE(BenchPathTile)

class BenchWalker : public Component {
    ENGINE_COMPONENT(BenchWalker, Component)
public:
    Vec3 velocity;
    void OnStart() override { m_body = GetComponent<KinematicBody>(); }
    void OnPhysics() override {
        Vec3 p = m_body->Position();
        Bounce(p, velocity);
        m_body->MoveTo(p + velocity * Owner().GetWorld().GetEngine().GetTime().Delta());
    }

private:
    KinematicBody* m_body = nullptr;
};
ENGINE_DEFINE_TYPE(BenchWalker)

class BenchNavigator : public Component {
    ENGINE_COMPONENT(BenchNavigator, Component)
public:
    int tilesEntered = 0;
    void OnVolumeEnter(Collider& other) override {
        if (other.GetComponent<BenchPathTile>()) ++tilesEntered;
    }
};
ENGINE_DEFINE_TYPE(BenchNavigator)

// The turrets time their queries only in the benchmark's second pass: 400 clock reads a frame
// would otherwise be part of the frame time the first pass measures.
bool g_timeQueries = false;
double g_queryMicros = 0;

class BenchTurret : public Component {
    ENGINE_COMPONENT(BenchTurret, Component)
public:
    Ref<SceneObject> target;
    void OnPhysics() override {
        const double t0 = g_timeQueries ? NowMicros() : 0;
        Physics::Get().OverlapSphere(GetTransform().Position(), kQueryRadius, m_found, LayerBit(kEnemyLayer));
        if (g_timeQueries) g_queryMicros += NowMicros() - t0;
        target = nullptr;
        for (Collider* c : m_found) {
            if (c->GetComponent<BenchWalker>()) {
                target = &c->Owner();
                break;
            }
        }
    }

private:
    std::vector<Collider*> m_found;
};
ENGINE_DEFINE_TYPE(BenchTurret)

void BuildMatch(Engine& engine, int enemies) {
    World& world = engine.GetWorld();
    const Layout layout = MakeLayout(enemies);
    for (int x = 0; x < kTilesX; ++x) {
        for (int z = 0; z < kTilesZ; ++z) {
            SceneObject& tile = world.CreateObject("tile");
            tile.GetTransform().SetPosition(TileCenter(x, z));
            tile.AddComponent<BenchPathTile>();
            auto& box = tile.AddComponent<BoxCollider>();
            box.SetSize({kTile, 1, kTile});
            box.SetTrigger(true);
        }
    }
    SceneObject& enemyTemplate = world.CreateTemplate("enemy");
    enemyTemplate.SetLayer(kEnemyLayer);
    enemyTemplate.AddComponent<KinematicBody>();
    auto& capsule = enemyTemplate.AddComponent<CapsuleCollider>();
    capsule.SetRadius(kCapsuleRadius);
    capsule.SetHeight(kCapsuleHeight);
    capsule.SetCenter({0, kCapsuleCenterY, 0});
    enemyTemplate.AddComponent<BenchWalker>();
    SceneObject& sensor = world.CreateObject("sensor", &enemyTemplate.GetTransform());
    sensor.SetLayer(kEnemyLayer);
    sensor.GetTransform().SetLocalPosition({0, kSensorY, 0});
    auto& sphere = sensor.AddComponent<SphereCollider>();
    sphere.SetRadius(kSensorRadius);
    sphere.SetTrigger(true);
    sensor.AddComponent<BenchNavigator>();
    for (const Walker& w : layout.enemies) {
        SceneObject& e = world.Clone(enemyTemplate, w.position, Quat::Identity());
        e.GetComponent<BenchWalker>()->velocity = w.velocity;
    }
    for (Vec3 at : layout.turrets) {
        SceneObject& t = world.CreateObject("turret");
        t.GetTransform().SetPosition(at);
        t.AddComponent<BenchTurret>();
    }
}

void BM_PhysicsStep(benchmark::State& state) {
    const int enemies = static_cast<int>(state.range(0));
    Engine engine(EngineConfig{0.02f, 1, true});
    BuildMatch(engine, enemies);
    Physics& physics = Physics::Get();
    engine.RunFrames(50);  // starts, first overlaps, a settled broadphase

    std::vector<double> steps;
    for (auto _ : state) {
        double t0 = NowMicros();
        engine.RunFrame();
        steps.push_back(NowMicros() - t0);
    }

    // A second pass with the module's own timers for the breakdown.
    physics.SetProfiling(true);
    g_timeQueries = true;
    std::vector<double> module, bullet, queries, tests, pairs, moved, touching, sync, detect, dispatch, moves,
        updates, shapes, gjk;
    for (int i = 0; i < 200; ++i) {
        g_queryMicros = 0;
        engine.RunFrame();
        const PhysicsStepStats& s = physics.LastStepStats();
        module.push_back(s.stepMicros);
        bullet.push_back(s.bulletMicros);
        queries.push_back(g_queryMicros);
        tests.push_back(s.exactTests);
        pairs.push_back(s.candidatePairs);
        moved.push_back(s.movedColliders);
        touching.push_back(s.touchingPairs);
        sync.push_back(s.syncMicros);
        detect.push_back(s.detectMicros);
        dispatch.push_back(s.dispatchMicros);
        moves.push_back(s.moveMicros);
        updates.push_back(s.broadphaseUpdates);
        shapes.push_back(s.shapeTestMicros);
        gjk.push_back(s.gjkTests);
    }
    physics.SetProfiling(false);
    g_timeQueries = false;
    // The first ray after many steps brings every moved collider's Bullet object up to date.
    engine.RunFrames(20);
    double r0 = NowMicros();
    benchmark::DoNotOptimize(physics.CastRay({{50, 30, 40}, {0, -1, 0}}));
    state.counters["first_ray_us"] = NowMicros() - r0;
    state.counters["step_us"] = Median(steps);
    state.counters["module_us"] = Median(module);
    state.counters["bullet_us"] = Median(bullet);
    state.counters["queries_us"] = Median(queries);
    state.counters["exact_tests"] = Median(tests);
    state.counters["neighbours"] = Median(pairs);
    state.counters["moved"] = Median(moved);
    state.counters["touching"] = Median(touching);
    state.counters["moves_us"] = Median(moves);
    state.counters["sync_us"] = Median(sync);
    state.counters["detect_us"] = Median(detect);
    state.counters["dispatch_us"] = Median(dispatch);
    state.counters["cell_moves"] = Median(updates);
    state.counters["shape_tests_us"] = Median(shapes);
    state.counters["gjk_tests"] = Median(gjk);
}
BENCHMARK(BM_PhysicsStep)->Arg(bench::Size(2000))->Unit(benchmark::kMicrosecond);

void BM_Raycast(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Engine engine(EngineConfig{0.02f, 1, true});
    World& world = engine.GetWorld();
    Random random(11);
    for (int i = 0; i < count; ++i) {
        SceneObject& o = world.CreateObject("c");
        o.GetTransform().SetPosition(
            {random.Range(0.0f, 100.0f), random.Range(0.0f, 3.0f), random.Range(0.0f, 100.0f)});
        if (i % 2) {
            o.AddComponent<SphereCollider>().SetRadius(random.Range(0.3f, 1.0f));
        } else {
            o.AddComponent<BoxCollider>().SetSize(
                {random.Range(0.5f, 2.0f), random.Range(0.5f, 2.0f), random.Range(0.5f, 2.0f)});
        }
    }
    engine.RunFrames(2);
    Physics& physics = Physics::Get();
    std::vector<Ray> rays;
    for (int i = 0; i < 1024; ++i) {
        Vec3 from{random.Range(0.0f, 100.0f), 30, random.Range(0.0f, 100.0f)};
        Vec3 to{random.Range(0.0f, 100.0f), 0, random.Range(0.0f, 100.0f)};
        rays.push_back({from, (to - from).Normalized()});
    }
    std::size_t i = 0;
    int hits = 0;
    std::vector<double> times;
    for (auto _ : state) {
        double t0 = NowMicros();
        auto hit = physics.CastRay(rays[i++ & 1023]);
        times.push_back(NowMicros() - t0);
        hits += hit ? 1 : 0;
        benchmark::DoNotOptimize(hit);
    }
    state.counters["median_us"] = Median(times);
    state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(std::max<std::size_t>(i, 1));
}
BENCHMARK(BM_Raycast)->Arg(bench::Size(1000))->Unit(benchmark::kMicrosecond);

}  // namespace
