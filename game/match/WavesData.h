#pragma once
// The waves of a level: a data asset holding an ordered list of waves, each a list of groups of
// one enemy kind.
//
// The run-time values (`EnemyWave::totalCalculatedEnemies`, `SubWave::totalSpawned`) live in the
// asset's own records: the spawner works on the asset's list, not a copy. The asset outlives the
// match scene, so the spawner recomputes and resets them at the start of every match; they are
// never to be trusted before that.
#include <cstdint>
#include <vector>

#include "platform/core/Core.h"

namespace game {

/// One group of a wave: `numberOfEnemies` clones of `enemyPrefab`, `spawnRate` seconds apart.
struct SubWave {
    ENGINE_RECORD(SubWave)
public:
    SubWave() = default;
    SubWave(engine::Ref<engine::SceneObject> enemyPrefab_, float spawnRate_, std::int32_t numberOfEnemies_)
        : enemyPrefab(enemyPrefab_), spawnRate(spawnRate_), numberOfEnemies(numberOfEnemies_) {}

    engine::Ref<engine::SceneObject> enemyPrefab;  // enemy template (EnemyStats, PathTraveler, ...)
    float spawnRate = 0;  // seconds between two spawns; also the wait before a later group's first
    std::int32_t numberOfEnemies = 0;  // at least 1 (checked by the asset checker)
    std::int32_t totalSpawned = 0;     // run-time: spawned so far, reset at match start

    static void Describe(engine::TypeBuilder<SubWave>& t);
};

/// One wave: its groups, played one after another at one spawn point.
struct EnemyWave {
    ENGINE_RECORD(EnemyWave)
public:
    EnemyWave() = default;
    EnemyWave(std::vector<SubWave> subWaves_, float spawnDelay_, std::int32_t spawnerIndex_)
        : subWaves(std::move(subWaves_)), spawnDelay(spawnDelay_), spawnerIndex(spawnerIndex_) {}

    std::vector<SubWave> subWaves;            // at least one (checked by the asset checker)
    float spawnDelay = 0;                     // seconds from being queued to starting
    std::int32_t spawnerIndex = 0;            // index into SpawnManager::spawners
    std::int32_t totalCalculatedEnemies = 0;  // run-time: sum of numberOfEnemies, set at match start

    static void Describe(engine::TypeBuilder<EnemyWave>& t);
};

/// The waves of one level (data asset "wavesData"; a new asset holds no waves).
class wavesData : public engine::DataAsset {
    ENGINE_ASSET(wavesData, engine::DataAsset)
public:
    wavesData() { SetName("WavesData"); }

    std::vector<EnemyWave> waves;  // in the order they are played

    static void Describe(engine::TypeBuilder<wavesData>& t);
};

}  // namespace game
