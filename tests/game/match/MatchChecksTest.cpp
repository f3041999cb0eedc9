#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/assets/Assets.h"
#include "support/FindingText.h"

using testing_support::AnyFindingHas;

namespace {

std::filesystem::path Data(const char* sub) {
    return std::filesystem::path(TOLLKEEP_TEST_DATA) / "game" / "match" / sub;
}

/// The findings about levels and the match scene (the enemy module's rules may report on the
/// minimal enemy templates).
std::vector<std::string> MatchFindings(const char* sub) {
    std::vector<std::string> out;
    for (const engine::CheckFinding& f : engine::CheckAssets(Data(sub)))
        if (f.file.rfind("templates/", 0) != 0 || f.file.find("map") != std::string::npos)
            out.push_back(f.ToString());
    return out;
}

}  // namespace

TEST(MatchChecks, AWellFormedLevelPasses) {
    // The folder holds a match scene only: the front end's rules on the build list (start-up scene
    // first, the menu at index 1) are not what this test looks at.
    for (const engine::CheckFinding& f : engine::CheckAssets(Data("good")))
        if (f.file != "build.json") ADD_FAILURE() << f.ToString();
}

TEST(MatchChecks, WavesGroupsTemplatesAndSpawnerIndicesAreChecked) {
    const auto findings = MatchFindings("bad");
    for (const char* expected : {
             "levels/waves1.json::wavesData.waves[0].subWaves: a wave needs at least one group",
             "levels/waves1.json::wavesData.waves[1].subWaves[0].numberOfEnemies: expected at least 1 enemy, "
             "got 0",
             "levels/waves1.json::wavesData.waves[1].subWaves[1].enemyPrefab: the template 'Crate' has no "
             "EnemyStats",
             "levels/waves1.json::wavesData.waves[1].subWaves[2].enemyPrefab: no enemy template",
             "levels/level2.json::Level.waveData: the level has no waves",
             "scenes/SampleScene.json::wavesData.waves[0].spawnerIndex: levels/level1.json played in scene "
             "SampleScene: spawner index 2 but SpawnManager 'Spawner' has 2 spawn points",
             "levels/missing_map.json::map: missing required field",
             // A map with its own spawn points is checked against them, not the scene's two.
             "levels/level3.json::wavesData.waves[1].spawnerIndex: the level's map: spawner index 2 but the "
             "map's LevelMap has 2 spawn points",
             "templates/map_with_spawns.json:Map:LevelMap.spawnPoints[1]: empty reference",
             "templates/map_with_spawns.json:Map:LevelMap.boundsSize: the bounds need a positive width",
         })
        EXPECT_TRUE(AnyFindingHas(findings, expected)) << expected;
    EXPECT_FALSE(AnyFindingHas(findings, "waves[1].spawnerIndex: levels/level1.json"));
    EXPECT_FALSE(AnyFindingHas(findings, "levels/level3.json played in scene"));
}
