/*
 * Pins down the level data types: the numbers and names of the enemy sizes, the starting values of
 * waves and groups, and the result of loading a level file through the asset store. The first
 * three tests build values directly, and the last reads a level from the test data folder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "game/match/EnemySize.h"
#include "game/match/Level.h"
#include "platform/assets/Assets.h"
#include "support/TestWorld.h"

using namespace game;

TEST(LevelData, EnemySizeNamesAndNumbersAreTheDataFormat) {
    const std::pair<EnemySize, const char*> values[] = {{EnemySize::Small, "Small"},
                                                        {EnemySize::Medium, "Medium"},
                                                        {EnemySize::Big, "Big"},
                                                        {EnemySize::Universal, "Universal"}};
    // The loop index doubles as the expected number, so Small must be 0 and Universal 3;
    // reordering the enum would fail here.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(static_cast<int>(values[i].first), i);
        EXPECT_EQ(ToString(values[i].first), values[i].second);
    }
    // 7 lies outside the four sizes and gives empty text instead of a name.
    EXPECT_EQ(ToString(static_cast<EnemySize>(7)), "");
}

TEST(LevelData, RecordsStoreTheirAuthoredValuesAndStartTheirCountersAtZero) {
    SubWave group(nullptr, 1.5f, 4);
    EXPECT_FLOAT_EQ(group.spawnRate, 1.5f);
    EXPECT_EQ(group.numberOfEnemies, 4);
    EXPECT_EQ(group.totalSpawned, 0);
    EnemyWave wave({group, group}, 5, 1);
    EXPECT_EQ(wave.subWaves.size(), 2u);
    EXPECT_FLOAT_EQ(wave.spawnDelay, 5);
    EXPECT_EQ(wave.spawnerIndex, 1);
    // The total stays 0 although the two groups hold 4 enemies each: construction does not add
    // them up.
    EXPECT_EQ(wave.totalCalculatedEnemies, 0);
}

TEST(LevelData, FreshAssetsHaveTheirDefaultNamesAndAFreshWavesAssetHoldsNoWaves) {
    wavesData data;
    EXPECT_TRUE(data.waves.empty());
    EXPECT_EQ(data.GetName(), "WavesData");
    EXPECT_EQ(Level().GetName(), "Level");
    EXPECT_FALSE(Level().nextLevel);
}

TEST(LevelData, ALevelFileLoadsWithItsWavesMapAndNoNextLevel) {
    testing_support::TestWorld w;
    auto& store = w.engine.Module<engine::AssetStore>();
    // The level path below is relative to this root.
    store.SetRoot(std::filesystem::path(TOLLKEEP_TEST_DATA) / "game" / "match" / "good");
    const Level* level = store.Load<Level>("levels/level1.json");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->level, 1);
    EXPECT_EQ(level->startingCoins, 120);
    ASSERT_TRUE(level->map);
    // Loading a level leaves its map a template; no copy is placed in the world.
    EXPECT_TRUE(level->map->IsTemplate());
    EXPECT_FALSE(level->nextLevel);
    ASSERT_TRUE(level->waveData);
    const auto& waves = level->waveData->waves;
    ASSERT_EQ(waves.size(), 2u);
    EXPECT_EQ(waves[1].spawnerIndex, 1);
    ASSERT_EQ(waves[0].subWaves.size(), 2u);
    EXPECT_FLOAT_EQ(waves[0].subWaves[1].spawnRate, 4);
    EXPECT_EQ(waves[0].subWaves[0].enemyPrefab->GetName(), "Grunt");
}
