// The match under stress: BM_MatchFrame/N runs whole frames (60 Hz, physics at 50 Hz, headless)
// of a match with N enemies alive on looping paths and 200 turrets firing straight and curved
// projectiles with area damage, trails, hit effects, muzzle flashes and shot sounds.
//
// Reported: the median simulation time per frame (the benchmark's own time is the mean) and
// what the frames carried (projectiles in flight, colliders, enemies alive). The memory of an
// enemy with its health bar is BM_EnemyMemory's figure (EnemyBench.cpp).
//
// Layout: four square rings of path tiles (2 units apart, each tile linked to the next, the
// last to the first) in a 2 x 2 grid; N / 4 enemies spread evenly along each ring, walking at
// 2 units per second; 50 turrets per ring standing 3 units inside it, every other one firing
// curved shells. Enemies have health enough never to die, so N stay alive.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/Smoke.h"
#include "game/enemies/EnemyStats.h"
#include "game/enemies/GUI_EnemyHealth.h"
#include "game/enemies/MapNavigator.h"
#include "game/enemies/PathTile.h"
#include "game/enemies/PathTraveler.h"
#include "game/towers/AreaEffectProjectile.h"
#include "game/towers/AttackTurret.h"
#include "game/towers/BallisticProjectile.h"
#include "game/towers/MuzzleLooper.h"
#include "game/towers/Projectile.h"
#include "game/towers/ShootSound.h"
#include "platform/audio/Audio.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Effects.h"
#include "platform/ui/Ui.h"

using namespace engine;

namespace {

// Builds a closed scene that can run for any number of frames, then times its frames one by one.
// Match's constructor goes from assets to templates, then tiles and turrets, then enemies, because
// each stage points at objects of the one before. RingPoint turns a distance along a ring into a
// position for tiles, turrets and enemies alike, so all three agree on the geometry. BM_MatchFrame
// warms the scene up, passes each frame's time to the library and keeps it for the median as well.
constexpr int kRings = 4;
constexpr int kTurretsPerRing = 50;
constexpr float kTileSpacing = 2.0f;
constexpr int kTilesPerSide = 38;  // a ring of 76 x 76 units, 152 tiles
constexpr float kRingSide = kTileSpacing * kTilesPerSide;
constexpr float kRingGap = 20.0f;

/// The point at arc length `s` along a square ring's edge (counter-clockwise from its corner).
Vec3 RingPoint(Vec3 corner, float s, Vec3* direction = nullptr) {
    const float perimeter = 4 * kRingSide;
    // Wraps distances past the perimeter of 304 back onto the ring. `s` must not be negative,
    // since fmod keeps the sign and `side` would index before dirs. Example: s = 100 gives side 1
    // and along 24, so the point is corner + (76, 0, 24).
    s = std::fmod(s, perimeter);
    const int side = static_cast<int>(s / kRingSide);
    const float along = s - static_cast<float>(side) * kRingSide;
    static const Vec3 dirs[4] = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};
    Vec3 p = corner;
    for (int i = 0; i < side; ++i) p += dirs[i] * kRingSide;
    if (direction) *direction = dirs[side];
    return p + dirs[side] * along;
}

// Makes a template for one of two uses: a looping trail fed by `rate` with no burst, or a short
// one-shot effect fed by `burst` with rate 0. The world owns the template; the caller gets a
// reference to it.
SceneObject& Particles(World& world, const std::string& name, bool looping, float rate, int burst) {
    SceneObject& t = world.CreateTemplate(name);
    auto& ps = t.AddComponent<ParticleSystem>();
    ps.looping = looping;
    ps.duration = looping ? 1.0f : 0.2f;
    ps.emissionRate = rate;
    ps.burstCount = burst;
    ps.startLifetime = 0.3f;
    ps.startSpeed = 1.0f;
    ps.stopAction = ParticleStopAction::Destroy;
    return t;
}

// Owns the whole scene together with the assets it points to. Templates keep raw pointers to
// sprites and the clip, so these members must live as long as the engine.
struct Match {
    explicit Match(int enemies) : engine(EngineConfig{1.0f / 60.0f, 7, true}) {
        World& world = engine.GetWorld();
        // Frames are 1/60 s and physics steps 0.02 s, so six frames carry five steps on average
        // and some frames have none. That is one source of spread between single frame times.
        engine.GetTime().SetPhysicsStep(0.02f);

        SceneObject& cameraObject = world.CreateObject("Main Camera");
        cameraObject.GetTransform().SetPosition({kRingSide, 60, -40});
        cameraObject.GetTransform().LookAt({kRingSide, 0, kRingSide});
        cameraObject.AddComponent<Camera>().isMain = true;
        SceneObject& canvas = world.CreateObject(game::EnemyStats::kHealthCanvasName);
        canvas.AddComponent<UiCanvas>().mode = UiCanvasMode::WorldSpace;

        SceneObject& healthBar = world.CreateTemplate("HealthBar");
        healthBar.AddComponent<UiRect>().size = {100, 12};
        auto& bar = healthBar.AddComponent<game::GUI_EnemyHealth>();
        // Setting the variable to anything, even an empty string, turns the camera facing off, so
        // its cost can be found by comparing two runs.
        bar.lookAtCamera = std::getenv("MATCHBENCH_NO_LOOK") == nullptr;
        bar.fillAnimationModifier = 0.2f;
        SceneObject& fill = world.CreateObject("Fill", &healthBar.GetTransform());
        fill.AddComponent<UiRect>().size = {100, 12};
        auto& image = fill.AddComponent<UiImage>();
        image.fill = UiImageFill::Horizontal;
        bar.filledImage = &image;

        SceneObject& enemy = world.CreateTemplate("Enemy");
        enemy.SetTag(game::EnemyStats::kEnemyTag);
        enemy.SetLayer(game::EnemyStats::kEnemyLayer);
        enemy.AddComponent<KinematicBody>();
        auto& capsule = enemy.AddComponent<CapsuleCollider>();
        capsule.SetRadius(0.25f);
        capsule.SetHeight(1.0f);
        auto& traveler = enemy.AddComponent<game::PathTraveler>();
        traveler.speed = 2;
        traveler.minimumDistance = 0.1f;
        // The same half unit by which the clones are raised above the path when they are placed.
        traveler.spawnOffset = {0, 0.5f, 0};
        auto& stats = enemy.AddComponent<game::EnemyStats>();
        stats.health = 1'000'000'000;  // they stay alive
        stats.healthGuiPrefab = &healthBar;
        SceneObject& sensor = world.CreateObject("Sensor", &enemy.GetTransform());
        // With the enemy's origin at y 0.5 the sensor's centre lies at 0.1, level with the top of
        // a tile's 0.2 high box centred at y 0. Moving the sensor up by more than its radius of
        // 0.1 would end the overlap that tells the navigator about tiles.
        sensor.GetTransform().SetLocalPosition({0, -0.4f, 0});
        auto& sphere = sensor.AddComponent<SphereCollider>();
        sphere.SetRadius(0.1f);
        sphere.SetTrigger(true);
        sensor.AddComponent<game::MapNavigator>();

        SceneObject& hit = Particles(world, "Hit", false, 0, 6);
        SceneObject& blast = Particles(world, "Blast", false, 0, 10);
        SceneObject& trail = Particles(world, "Trail", true, 30, 0);
        // Builds either kind of projectile template. Only the flight component differs; `p` holds
        // it by its base type so that the effects below are set once for both.
        auto projectile = [&](const std::string& name, bool curved) -> SceneObject& {
            SceneObject& t = world.CreateTemplate(name);
            t.AddComponent<KinematicBody>();
            auto& s = t.AddComponent<SphereCollider>();
            s.SetRadius(0.15f);
            s.SetTrigger(true);
            game::BaseProjectile* p = nullptr;
            if (curved) {
                auto& b = t.AddComponent<game::BallisticProjectile>();
                b.speed = 10;
                b.curveHeight = 2;
                p = &b;
            } else {
                auto& b = t.AddComponent<game::Projectile>();
                b.speed = 16;
                p = &b;
            }
            p->hitEffectPrefab = &hit;
            p->trailPrefabs.emplace_back(&trail);
            auto& area = t.AddComponent<game::AreaEffectProjectile>();
            // With 2000 enemies, 500 to a ring, neighbours walk 304 / 500 = 0.608 units apart, so
            // a blast centred on the path spans about five of them.
            area.damageRadius = 1.5f;
            area.AODDamagePercent = 0.5f;
            area.areaEffectParticle = &blast;
            return t;
        };
        SceneObject& bolt = projectile("Bolt", false);
        SceneObject& shell = projectile("Shell", true);

        for (int i = 0; i < 3; ++i) sprites.push_back(Sprite::Create(texture, {0, 0, 1, 1}));
        SceneObject& flash = world.CreateTemplate("Flash");
        flash.AddComponent<SpriteRenderer>();
        auto& looper = flash.AddComponent<game::MuzzleLooper>();
        // The looper gets plain pointers; ownership stays with `sprites`.
        for (auto& s : sprites) looper.sprites.emplace_back(s.get());
        looper.playSpeed = 0.03f;
        // 4410 samples at 22050 per second make a mono clip of 0.2 s.
        shotClip = AudioClip::Create("shot", 22050, 1, std::vector<float>(4410, 0.1f));

        for (int r = 0; r < kRings; ++r) {
            // Corners lie 76 + 20 = 96 units apart: ring 1 starts at (96, 0, 0), ring 2 at (0, 0,
            // 96) and ring 3 at (96, 0, 96). The enemy loop below repeats this formula, and the
            // two must stay equal or enemies would start off their ring.
            const Vec3 corner{static_cast<float>(r % 2) * (kRingSide + kRingGap), 0,
                              static_cast<float>(r / 2) * (kRingSide + kRingGap)};
            const int tiles = 4 * kTilesPerSide;
            std::vector<game::PathTile*> ring;
            for (int k = 0; k < tiles; ++k) {
                SceneObject& o = world.CreateObject("Tile");
                // 152 tiles of 2 units fill the perimeter of 304 exactly, so the step from the
                // last tile to the first is as long as the others.
                o.GetTransform().SetPosition(RingPoint(corner, static_cast<float>(k) * kTileSpacing));
                auto& box = o.AddComponent<BoxCollider>();
                box.SetSize({kTileSpacing, 0.2f, kTileSpacing});
                box.SetTrigger(true);
                ring.push_back(&o.AddComponent<game::PathTile>());
            }
            // Needs its own loop, since a tile's successor must exist before it can be linked. The
            // modulo joins tile 151 to tile 0 and closes the path.
            for (int k = 0; k < tiles; ++k) ring[k]->nextWaypoint.emplace_back(ring[(k + 1) % tiles]);

            for (int t = 0; t < kTurretsPerRing; ++t) {
                Vec3 along;
                // Turrets stand 304 / 50 = 6.08 units apart along the edge, the first at 3.04 and
                // the last at 300.96.
                const float s = (static_cast<float>(t) + 0.5f) * 4 * kRingSide / kTurretsPerRing;
                const Vec3 onPath = RingPoint(corner, s, &along);
                const Vec3 inward = Vec3::Cross(Vec3::Up(), along);  // left of the walking direction
                SceneObject& tower = world.CreateObject("Tower");
                tower.GetTransform().SetPosition(onPath + inward * 3.0f);
                tower.AddComponent<BoxCollider>();
                auto& source = tower.AddComponent<AudioSource>();
                source.clip = shotClip.get();
                tower.AddComponent<game::ShootSound>().audioSource = &source;
                SceneObject& head = world.CreateObject("Head", &tower.GetTransform());
                head.GetTransform().SetLocalPosition({0, 1.5f, 0});
                auto& turret = tower.AddComponent<game::AttackTurret>();
                turret.towerType = game::EnemySize::Small;
                turret.damage = 1;
                // From 3 units beside a straight edge, a radius of 8 takes in about 7.4 units of
                // path each way, or some 24 of 2000 enemies, so targets are seldom lacking.
                turret.range = 8;
                turret.reloadTime = 0.4f + 0.05f * static_cast<float>(t % 5);  // volleys drift apart
                // t % 5 and t % 2 together run through ten combinations, so each of the five
                // reload times occurs with both projectiles.
                turret.bulletPrefab = t % 2 ? &shell : &bolt;
                turret.barrelMuzzleSprite = &flash;
                turret.rotatingJointHorizontal = &head;
                turret.angleTolerance = 30;
                turret.rotationSpeed = 8;
                for (float x : {-0.2f, 0.2f}) {
                    SceneObject& barrel = world.CreateObject("Barrel", &head.GetTransform());
                    barrel.GetTransform().SetLocalPosition({x, 0, 0.6f});
                    turret.barrels.emplace_back(&barrel);
                }
            }
        }

        // The remainder is dropped: 10 enemies become 2 per ring, 8 in all. Below 4 there are
        // none, and the division by perRing in the loop is never reached.
        const int perRing = enemies / kRings;
        for (int r = 0; r < kRings; ++r) {
            const Vec3 corner{static_cast<float>(r % 2) * (kRingSide + kRingGap), 0,
                              static_cast<float>(r / 2) * (kRingSide + kRingGap)};
            for (int j = 0; j < perRing; ++j) {
                Vec3 along;
                const Vec3 at = RingPoint(corner, static_cast<float>(j) * 4 * kRingSide / perRing, &along);
                SceneObject& e = world.Clone(enemy, at + Vec3{0, 0.5f, 0}, Quat::LookRotation(along));
                (void)e;
            }
        }
    }

    // Declared before the sprites cut from it, so it is destroyed after them.
    Texture texture{1, 1};
    std::vector<std::unique_ptr<Sprite>> sprites;
    std::unique_ptr<AudioClip> shotClip;
    Engine engine;  // after the assets it uses, so that it goes first
};

void BM_MatchFrame(benchmark::State& state) {
    // Created before the match, so that messages from building and warming up are captured too and
    // count in the error check at the end.
    LogCapture quiet;
    quiet.SetEcho(false);
    const int enemies = static_cast<int>(state.range(0));
    Match match(enemies);
    // Into the steady state: every turret busy, projectiles and effects coming and going.
    match.engine.RunFrames(180);

    std::vector<double> frames;
    frames.reserve(4096);
    Physics& physics = match.engine.Module<Physics>();
    double inFlight = 0;
    int samples = 0;
    for (auto _ : state) {
        // Only RunFrame lies between the two clock readings; the bookkeeping and the scene walk
        // below stay out of the reported time.
        const auto start = std::chrono::steady_clock::now();
        match.engine.RunFrame();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        frames.push_back(seconds);
        if (frames.size() % 7 == 0) {  // a walk of the whole scene: now and then
            inFlight += static_cast<double>(match.engine.GetWorld().FindAll<game::BaseProjectile>().size());
            ++samples;
        }
    }
    std::sort(frames.begin(), frames.end());
    // For an even count this is the upper of the two middle values: of 4 frames, the third
    // fastest.
    const double median = frames.empty() ? 0 : frames[frames.size() / 2];
    state.counters["median_ms"] = median * 1e3;
    // A run of fewer than seven frames takes no sample and reports 0.
    state.counters["projectiles"] = samples ? inFlight / samples : 0;
    state.counters["colliders"] = physics.ColliderCount();
    state.counters["alive"] = static_cast<double>(match.engine.GetWorld().FindAll<game::EnemyStats>().size());
    if (quiet.CountLevel(LogLevel::Error) > 0) state.SkipWithError("the match logged errors");
}

}  // namespace

// UseManualTime makes the library take the times given to SetIterationTime, both for the mean and
// for deciding when the minimum time is reached.
BENCHMARK(BM_MatchFrame)
    ->Arg(bench::Size(2000))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(bench::MinTime(3.0));
