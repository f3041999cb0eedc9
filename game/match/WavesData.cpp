/*
 * Describes the wave asset's records to the engine and checks their content. The groups, waves and
 * asset each name their authored fields, while the counters the spawner fills in during a match
 * are left out. The asset's check walks the same nesting and reports each finding under the path
 * of the wave or group concerned.
 */
#include "game/match/WavesData.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "game/enemies/EnemyStats.h"

namespace game {

ENGINE_DEFINE_TYPE(SubWave)
ENGINE_DEFINE_TYPE(EnemyWave)
ENGINE_DEFINE_TYPE(wavesData)

void SubWave::Describe(engine::TypeBuilder<SubWave>& t) {
    t.Field("enemyPrefab", &SubWave::enemyPrefab)
        .Field("spawnRate", &SubWave::spawnRate)
        .Field("numberOfEnemies", &SubWave::numberOfEnemies);
}

void EnemyWave::Describe(engine::TypeBuilder<EnemyWave>& t) {
    t.Field("subWaves", &EnemyWave::subWaves)
        .Field("spawnDelay", &EnemyWave::spawnDelay)
        .Field("spawnerIndex", &EnemyWave::spawnerIndex);
}

void wavesData::Describe(engine::TypeBuilder<wavesData>& t) {
    t.Field("waves", &wavesData::waves);
    // The spawner indexes the groups and counts on every group to spawn; an empty wave or a group
    // of no enemies would never complete.
    t.Check([](const wavesData& data, engine::CheckReport& report) {
        // Summed in 64 bits so the check itself can't overflow: groups of 2147483647 and 1 give
        // 2147483648, which is reported. Negative counts add 0, so they can't hide an excess
        // elsewhere.
        std::int64_t total = 0;  // the spawner counts kills against it in 32 bits
        for (const EnemyWave& wave : data.waves)
            for (const SubWave& group : wave.subWaves)
                total += std::max<std::int64_t>(group.numberOfEnemies, 0);
        // A total exactly at the limit passes. Beyond it the spawner's saturating sum would fall
        // short of the real number.
        if (total > std::numeric_limits<std::int32_t>::max())
            report.Add("wavesData.waves", "the waves hold " + std::to_string(total) +
                                              " enemies in all, more than " +
                                              std::to_string(std::numeric_limits<std::int32_t>::max()));
        for (std::size_t w = 0; w < data.waves.size(); ++w) {
            const EnemyWave& wave = data.waves[w];
            // Indices start at 0, so the first group of the second wave is reported as
            // wavesData.waves[1].subWaves[0].
            const std::string at = "wavesData.waves[" + std::to_string(w) + "]";
            if (wave.subWaves.empty()) report.Add(at + ".subWaves", "a wave needs at least one group");
            for (std::size_t g = 0; g < wave.subWaves.size(); ++g) {
                const SubWave& group = wave.subWaves[g];
                const std::string groupAt = at + ".subWaves[" + std::to_string(g) + "]";
                if (group.numberOfEnemies < 1)
                    report.Add(groupAt + ".numberOfEnemies",
                               "expected at least 1 enemy, got " + std::to_string(group.numberOfEnemies));
                // The template is tested first because the second branch reads through it; a group
                // gets at most one finding about its template, besides one about its count.
                if (!group.enemyPrefab) {
                    report.Add(groupAt + ".enemyPrefab", "no enemy template");
                } else if (!group.enemyPrefab->GetComponent<EnemyStats>()) {
                    report.Add(groupAt + ".enemyPrefab", "the template '" + group.enemyPrefab->GetName() +
                                                             "' has no EnemyStats on its root");
                }
            }
        }
    });
}

}  // namespace game
