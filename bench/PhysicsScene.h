#pragma once
// The scene of the physics-step benchmarks (PhysicsBench.cpp through the engine,
// BulletWorldBench.cpp through Bullet's own collision world): the same tiles, enemies with the
// same start points and velocities, the same turrets; and the timing helpers both use.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "platform/core/Core.h"

namespace bench::physics_scene {

constexpr float kTile = 4.0f;
constexpr int kTilesX = 25, kTilesZ = 20;
constexpr int kTurrets = 200;
constexpr float kQueryRadius = 4.0f;
constexpr float kStep = 0.02f;
// Enemy collider: a solid capsule on the body and a small trigger sphere on a child.
constexpr float kCapsuleRadius = 0.3f, kCapsuleHeight = 1.6f, kCapsuleCenterY = 0.8f;
constexpr float kSensorRadius = 0.2f, kSensorY = 0.3f;
// Enemies sit on a layer of their own, so that the turrets' queries leave the tiles out.
constexpr int kEnemyLayer = 8;

struct Walker {
    engine::Vec3 position, velocity;
};
struct Layout {
    std::vector<Walker> enemies;
    std::vector<engine::Vec3> turrets;
};

inline engine::Vec3 TileCenter(int x, int z) { return {(x + 0.5f) * kTile, 0.5f, (z + 0.5f) * kTile}; }

inline Layout MakeLayout(int enemies) {
    engine::Random random(7);
    Layout out;
    for (int i = 0; i < enemies; ++i) {
        engine::Vec3 at{random.Range(1.0f, kTilesX * kTile - 1), 0, random.Range(1.0f, kTilesZ * kTile - 1)};
        float angle = random.Range(0.0f, 2 * engine::math::kPi), speed = random.Range(2.0f, 4.0f);
        out.enemies.push_back({at, engine::Vec3{std::cos(angle), 0, std::sin(angle)} * speed});
    }
    for (int i = 0; i < kTurrets; ++i)
        out.turrets.push_back(
            {random.Range(0.0f, kTilesX * kTile), 0.5f, random.Range(0.0f, kTilesZ * kTile)});
    return out;
}

inline double NowMicros() {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

/// Turns a walker back at the edges of the map.
inline void Bounce(engine::Vec3 p, engine::Vec3& velocity) {
    const float maxX = kTilesX * kTile, maxZ = kTilesZ * kTile;
    if ((p.x < 0.5f && velocity.x < 0) || (p.x > maxX - 0.5f && velocity.x > 0)) velocity.x = -velocity.x;
    if ((p.z < 0.5f && velocity.z < 0) || (p.z > maxZ - 0.5f && velocity.z > 0)) velocity.z = -velocity.z;
}

}  // namespace bench::physics_scene
