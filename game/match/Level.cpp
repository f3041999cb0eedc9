/*
 * Registers a level's fields with the type system and checks a loaded level for what would keep
 * its match from being played to the end. The check adds a finding and carries on, so one pass can
 * report a bad map and bad waves together.
 */
#include "game/match/Level.h"

#include "game/enemies/PathEnd.h"
#include "game/enemies/PathTile.h"
#include "game/match/LevelMap.h"
#include "game/match/SpawnManager.h"

namespace game {

ENGINE_DEFINE_TYPE(Level)

void Level::Describe(engine::TypeBuilder<Level>& t) {
    t.Field("level", &Level::level)
        .Required()
        .Field("startingCoins", &Level::startingCoins)
        .Required()
        .Field("map", &Level::map)
        .Required()
        .Field("waveData", &Level::waveData)
        .Required()
        .Field("nextLevel", &Level::nextLevel);
    t.Check([](const Level& level, engine::CheckReport& report) {
        if (!level.map) {
            report.Add("Level.map", "no map template");
        } else {
            // Without tiles the enemies never move, without a goal they never leave: no end.
            if (level.map->GetComponentsInChildren<PathTile>(true).empty())
                report.Add("Level.map", "the map '" + level.map->GetName() + "' has no path tiles");
            if (level.map->GetComponentsInChildren<PathEnd>(true).empty())
                report.Add("Level.map", "the map '" + level.map->GetName() + "' has no goal (PathEnd)");
        }
        if (!level.waveData) {
            report.Add("Level.waveData", "no waves asset");
        } else if (level.waveData->waves.empty()) {
            report.Add("Level.waveData", "the level has no waves");
        }
        // A map that brings its own spawner is played by it (the scene rule covers the others).
        if (level.map && level.waveData) {
            // Valid indices run from 0 to one below the number of points: with 2 points, a wave
            // with spawnerIndex 2 is reported. A map holding both a spawner and declared spawn
            // points is checked against each.
            for (const SpawnManager* spawner : level.map->GetComponentsInChildren<SpawnManager>(true))
                CheckWaveSpawnerIndices(*level.waveData, *spawner, "the level's map", report);
            // A true result guarantees that the map has a LevelMap, so the lookup below is used
            // without a null test of its own.
            if (MapDeclaresSpawnPoints(level))
                CheckWaveSpawnerIndices(
                    *level.waveData,
                    static_cast<std::int32_t>(level.map->GetComponent<LevelMap>()->spawnPoints.size()),
                    "the map's LevelMap", "the level's map", report);
        }
    });
}

}  // namespace game
