/*
 * Checks how the level loader turns the chosen level into a running match: it clones the map into
 * the scene and passes the waves and starting coins to the spawner and the shop. Most tests go
 * through MatchScene, while two register a small scene that holds only a loader. The chosen level
 * lives in a static slot, so a test picks or clears it before loading a scene.
 */
#include <gtest/gtest.h>

#include "MatchScene.h"
#include "game/match/LevelMap.h"

using namespace match_test;

TEST(LevelLoader, CreationClonesTheMapAndHandsOverWavesAndCoinsBeforeAnyStart) {
    MatchScene m({.startingCoins = 75});
    m.AddWave(3, {{2, 1}});
    // A position and turn away from the defaults show that the clone takes over the template's
    // pose.
    m.level->map->GetTransform().SetPositionAndRotation({3, 0, -2}, engine::Quat::Euler(0, 90, 0));
    m.Load();  // the loader is created before the shop and the spawner, but runs after them
    ASSERT_TRUE(m.loader->map);
    const engine::SceneObject& map = *m.loader->map;
    EXPECT_FALSE(map.IsTemplate());
    EXPECT_EQ(map.GetTransform().Parent(), nullptr);
    EXPECT_EQ(map.GetTransform().Position(), (engine::Vec3{3, 0, -2}));
    EXPECT_LT(engine::Quat::Angle(map.GetTransform().Rotation(), engine::Quat::Euler(0, 90, 0)), 0.01f);
    EXPECT_EQ(map.GetTransform().ChildCount(), 1);
    EXPECT_EQ(m.spawner->waves.Get(), m.waveData) << "the asset's own list, not a copy";
    EXPECT_EQ(m.shop->startingCoins, 75);
    // Loading only hands over the amount. The shop fills its purse in its start hook, so the coins
    // go from 0 to 75 on the first step.
    EXPECT_EQ(m.shop->currentCoins, 0);
    m.w.Step();
    EXPECT_EQ(m.shop->currentCoins, 75);
}

// Here the shop and the spawner exist only once the map has been cloned, so the loader has to
// clone first and hand over afterwards.
TEST(LevelLoader, ShopAndSpawnerInsideTheMapAreServedToo) {
    testing_support::TestWorld w;
    engine::LogCapture log;
    log.SetEcho(false);
    auto level = std::make_unique<game::Level>();
    auto waves = std::make_unique<game::wavesData>();
    engine::SceneObject& map = w.World().CreateTemplate("Map");
    map.AddComponent<game::ShopManager>();
    map.AddComponent<game::SpawnManager>();
    level->map = &map;
    level->waveData = waves.get();
    level->startingCoins = 40;
    game::LevelSelection::loadedLevel = level.get();
    w.engine.GetScenes().Register("SampleScene", [&](engine::Engine& e) {
        e.GetWorld().CreateObject("Loader").AddComponent<game::LevelLoader>();
    });
    ASSERT_TRUE(w.engine.GetScenes().LoadNow("SampleScene"));
    ASSERT_TRUE(game::ShopManager::instance);
    // The singleton must be the component on the clone; the template carries a ShopManager too.
    EXPECT_FALSE(game::ShopManager::instance->Owner().IsTemplate());
    EXPECT_EQ(game::ShopManager::instance->startingCoins, 40);
    EXPECT_EQ(game::SpawnManager::instance->waves.Get(), waves.get());
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0);
}

TEST(LevelLoader, WithoutAChosenLevelItLogsAnErrorAndLoadsNothing) {
    MatchScene m;
    m.w.engine.GetScenes().Register("Empty", [](engine::Engine& e) {
        e.GetWorld().CreateObject("Loader").AddComponent<game::LevelLoader>();
    });
    // Empties the slot so that the loader finds no level to play.
    game::LevelSelection::loadedLevel = nullptr;
    ASSERT_TRUE(m.w.engine.GetScenes().LoadNow("Empty"));
    EXPECT_TRUE(m.log.Contains("no level chosen"));
    // The single root is the loader's own object, so no map clone was placed.
    EXPECT_EQ(m.w.World().SceneRoots().size(), 1u);
}

TEST(LevelLoader, PlayingTheSameLevelAgainStartsFromTheSameWavesAndCoins) {
    MatchScene m({.startingCoins = 50});
    m.AddWave(0, {{2, 0.5f}});
    m.AddWave(1, {{1, 1}});
    m.Start();
    // Four seconds are enough for both waves: two enemies half a second apart, then one more after
    // a delay of a second.
    m.w.Step(m.SecondsToFrames(4));
    ASSERT_EQ(m.waveData->waves[0].subWaves[0].totalSpawned, 2);
    m.HitAllLethally();
    m.w.Step();
    ASSERT_TRUE(m.controller->HasMatchEnded());
    // The next load has to work this out again from the groups: one enemy in the second wave, and
    // 2 + 1 = 3 for the whole match.
    m.waveData->waves[1].totalCalculatedEnemies = 99;  // stale run-time value left in the asset

    m.Start();  // the scene is loaded again with the same level
    EXPECT_EQ(m.waveData->waves[0].subWaves[0].totalSpawned, 0);
    EXPECT_EQ(m.waveData->waves[1].totalCalculatedEnemies, 1);
    EXPECT_EQ(m.spawner->totalEnemies, 3);
    EXPECT_EQ(m.shop->currentCoins, 50);
    EXPECT_EQ(m.controller->totalKills, 0);
    EXPECT_FALSE(m.controller->HasMatchEnded());
}

// The slot and the singletons do not keep their objects alive; after the inner block has destroyed
// the scene they read as empty instead of dangling.
TEST(LevelLoader, LevelSelectionSlotReadsEmptyOnceTheLevelIsGone) {
    {
        MatchScene m;
        m.Load();
        EXPECT_TRUE(game::LevelSelection::loadedLevel);
    }
    EXPECT_FALSE(game::LevelSelection::loadedLevel);
    EXPECT_FALSE(game::GameController::instance);
    EXPECT_FALSE(game::ShopManager::instance);
}

TEST(LevelLoader, AMapWithSpawnPointsReplacesTheScenesAndOneWithoutKeepsThem) {
    for (const bool declares : {true, false}) {
        SCOPED_TRACE(declares ? "the map declares spawn points" : "the map declares none");
        MatchScene m;
        m.AddWave(0, {{1, 1}}, 0);
        engine::SceneObject& map = *m.level->map;
        // Added to the template before the start, so that the clone carries the layout as well.
        auto& layout = map.AddComponent<game::LevelMap>();
        engine::SceneObject& entry = m.world().CreateObject("North Entry", &map.GetTransform());
        entry.GetTransform().SetLocalPosition({-4, 0, 6});
        // The entry object exists in both runs and only the list differs, so a child that is not
        // listed must not count as a spawn point.
        if (declares) layout.spawnPoints.push_back(&entry);
        m.Start();
        // One point comes from the map's list; otherwise the scene's own two stay in use.
        ASSERT_EQ(m.spawner->spawners.size(), declares ? 1u : 2u);
        const engine::SceneObject* point = m.spawner->spawners[0].Get();
        ASSERT_NE(point, nullptr);
        EXPECT_FALSE(point->IsTemplate());
        if (declares) {
            EXPECT_EQ(point->GetTransform().Parent(), &m.loader->map->GetTransform())
                << "the clone's own point";
        } else {
            EXPECT_EQ(point, m.spawnPoints[0].Get());
        }
        m.w.Step(3);
        const auto enemies = m.Enemies();
        ASSERT_EQ(enemies.size(), 1u);
        // The enemy should appear at the chosen point plus the offset: from (-4, 0, 6) with the
        // map's point, from the origin with the scene's first one.
        const engine::Vec3 expected = (declares ? engine::Vec3{-4, 0, 6} : engine::Vec3{}) + kSpawnOffset;
        EXPECT_LT((enemies[0]->GetTransform().Position() - expected).Length(), 1e-4f);
    }
}
