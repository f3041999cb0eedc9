// Every shipped level, found by following the next-level chain from level 1, played headless in
// the match scene with no towers: once with the scene's health to a loss, and once with health to
// spare so that every wave runs to its end, every spawn point sends enemies, every tile of the
// map is walked and every enemy reaches the goal. Broken level data fails here by name.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/enemies/EnemyStats.h"
#include "game/enemies/PathTile.h"
#include "game/frontend/LevelSelection.h"
#include "game/frontend/SettingsManager.h"
#include "game/match/GameController.h"
#include "game/match/Level.h"
#include "game/match/LevelMap.h"
#include "game/match/ShopManager.h"
#include "game/match/SpawnManager.h"
#include "game/towers/AttackTurret.h"
#include "platform/assets/Assets.h"
#include "platform/sdk/Sdk.h"
#include "support/ShippedAssets.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

// The step handed to the test world. The frame cap below is written for 30 frames a second, so the
// two have to change together.
constexpr float kFrameTime = 1.0f / 30.0f;
// 14400 frames. A match still running by then is given up with ended false, so a stuck wave fails
// the test instead of hanging it.
constexpr int kLevelFrameCap = 30 * 60 * 8;  // eight minutes of match time
// Has to exceed all the damage a level can deal, or the match would stop before the last wave and
// the measured damage would be too low.
constexpr std::int32_t kHealthToSpare = 1000000;

// What one match left behind, copied out so that it can be read after the world is gone. The
// defaults stand for a level that did not load.
struct LevelRun {
    bool played = false;
    bool ended = false;
    int frames = 0;
    int wavesStarted = 0;
    int waveCount = 0;
    int totalEnemies = 0;
    int totalKills = 0;
    int health = 0;
    int maxHealth = 0;
    // How many times the balance rose after its first report, not by how much.
    int rewards = 0;
    std::size_t spawnPoints = 0;
    std::set<int> spawnersUsed;         // spawner indices of the waves that started
    std::vector<std::string> unwalked;  // tiles (but the last) that no enemy came near
    int errors = 0;
    int warnings = 0;
};

/// Plays `file` with every turret of the map removed; `health` replaces the scene's when not 0.
LevelRun Play(const std::string& file, std::int32_t health) {
    LevelRun run;
    auto analytics = std::make_shared<RecordingAnalytics>();
    sdk::ScopedAnalytics scopedAnalytics(analytics);
    LogCapture logs;
    logs.SetEcho(false);
    int lastCoins = -1;
    // The first balance reported is the starting credit and only sets lastCoins, with -1 meaning
    // none seen yet. Balances of 120, 125 and 100 would count one reward.
    const auto coinsHandler = game::ShopManager::OnCoinsChange.Add([&](std::int32_t balance) {
        if (lastCoins >= 0 && balance > lastCoins) ++run.rewards;
        lastCoins = balance;
    });
    {
        // The world lives in an inner block so that it is torn down while the log capture and the
        // locals used by the coin handler still exist.
        testing_support::TestWorld w(kFrameTime, 11);
        AssetStore& store = w.engine.Module<AssetStore>();
        store.SetRoot(testing_support::kShippedAssets);
        game::Level* level = store.InstallScenes() ? store.Load<game::Level>(file) : nullptr;
        // Set before the scene loads, since the match scene takes its level from here.
        game::LevelSelection::loadedLevel = level;
        if (level && w.engine.GetScenes().LoadNow("SampleScene")) {
            game::SpawnManager* spawner = game::SpawnManager::instance.Get();
            game::GameController* controller = game::GameController::instance.Get();
            if (spawner && controller) {
                run.played = true;
                // Removed before the first step, so no turret of the map ever shoots; the expected
                // reward count of 0 depends on it.
                for (game::AttackTurret* turret : w.World().FindAll<game::AttackTurret>(true))
                    w.World().Destroy(turret->Owner());
                // Comes after the load but before the first step, ahead of the start hooks.
                if (health > 0) controller->maxHealth = health;
                run.spawnPoints = spawner->spawners.size();
                run.waveCount = spawner->WaveCount();
                // wavesStarted doubles as the index of the wave now starting: the first event
                // reads waves[0], then raises the count to 1. This needs one event per wave, in
                // list order.
                spawner->onWaveStarted.AddListener([&, spawner] {
                    run.spawnersUsed.insert(
                        (*spawner->waves).waves[static_cast<std::size_t>(run.wavesStarted)].spawnerIndex);
                    ++run.wavesStarted;
                });
                // Centres with a flag for having been walked. They are gathered before the first
                // step, so the map must be in the world once LoadNow returns.
                std::vector<std::pair<Vec3, bool>> tiles;
                // The goal's box takes an enemy before it reaches the last tile's centre.
                for (game::PathTile* tile : w.World().FindAll<game::PathTile>())
                    if (!tile->nextWaypoint.empty())
                        tiles.emplace_back(tile->GetTransform().Position(), false);
                while (!controller->HasMatchEnded() && run.frames < kLevelFrameCap) {
                    w.Step();
                    ++run.frames;
                    for (SceneObject* enemy : w.World().FindAllWithTag(game::EnemyStats::kEnemyTag)) {
                        const Vec3 p = enemy->GetTransform().Position();
                        // A flag once set stays set. The box is 1.2 wide on x and z and height is
                        // ignored; at 30 frames a second an enemy crossing a centre could only
                        // skip it at more than 36 units a second.
                        for (auto& [centre, walked] : tiles)
                            walked = walked ||
                                     (std::fabs(p.x - centre.x) < 0.6f && std::fabs(p.z - centre.z) < 0.6f);
                    }
                }
                for (const auto& [centre, walked] : tiles)
                    if (!walked)
                        run.unwalked.push_back("(" + std::to_string(static_cast<int>(centre.x)) + ", " +
                                               std::to_string(static_cast<int>(centre.z)) + ")");
                run.ended = controller->HasMatchEnded();
                // Looked up afresh after the match; without an instance the total stays 0.
                if (game::SpawnManager* s = game::SpawnManager::instance.Get())
                    run.totalEnemies = s->totalEnemies;
                run.totalKills = controller->totalKills;
                run.health = controller->currentHealth;
                run.maxHealth = controller->maxHealth;
            }
        }
        // The level belongs to this world's asset store, so the static pointer is cleared before
        // the store goes.
        game::LevelSelection::loadedLevel = nullptr;
    }
    // The event is static and the handler refers to locals of this function, so it must be removed
    // before returning.
    game::ShopManager::OnCoinsChange.Remove(coinsHandler);
    // Counted after the block, so messages logged during teardown are included.
    run.errors = logs.CountLevel(LogLevel::Error);
    // The match scene opened on its own has no save manager: the audio settings, the HUD's audio
    // buttons and game over say so. Any other warning counts.
    for (const auto& line : logs.Lines())
        run.warnings +=
            line.level == LogLevel::Warning && line.text.find("SaveManager") == std::string::npos &&
            line.text.find("no save manager") == std::string::npos &&
            !line.text.starts_with("MatchGuiController loaded depending on the following settings ");
    return run;
}

/// The level files in the order the next-level command walks them, and their numbers.
struct Chain {
    std::vector<std::string> files;
    std::vector<int> numbers;
    bool loaded = false;
};

// Copies paths and numbers out, because the levels themselves go with the local world.
Chain FollowChain() {
    Chain chain;
    testing_support::TestWorld w;
    AssetStore& store = w.engine.Module<AssetStore>();
    store.SetRoot(testing_support::kShippedAssets);
    const game::Level* level = store.Load<game::Level>("levels/level1.json");
    chain.loaded = level != nullptr;
    // The limit of 20 ends the walk if the chain loops back on itself; the comparison with five
    // levels then fails.
    while (level && chain.files.size() < 20) {
        chain.files.push_back(store.PathOf(level));
        chain.numbers.push_back(level->level);
        level = level->nextLevel.Get();
    }
    return chain;
}

TEST(ShippedLevels, TheNextLevelChainRunsFromOneToFiveAndEnds) {
    const Chain chain = FollowChain();
    ASSERT_TRUE(chain.loaded);
    EXPECT_EQ(chain.numbers, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(chain.files,
              (std::vector<std::string>{"levels/level1.json", "levels/level2.json", "levels/level3.json",
                                        "levels/level4.json", "levels/level5.json"}));
}

TEST(ShippedLevels, TheMatchScenePlaysItsLoopingMusicThroughTheSettingsSource) {
    testing_support::TestWorld w;
    LogCapture logs;
    logs.SetEcho(false);
    AssetStore& store = w.engine.Module<AssetStore>();
    store.SetRoot(testing_support::kShippedAssets);
    game::LevelSelection::loadedLevel =
        store.InstallScenes() ? store.Load<game::Level>("levels/level2.json") : nullptr;
    ASSERT_TRUE(game::LevelSelection::loadedLevel && w.engine.GetScenes().LoadNow("SampleScene"));
    // One frame runs the start hooks before the music is looked at.
    w.Step();
    ASSERT_TRUE(game::SettingsManager::instance);
    const AudioSource* music = game::SettingsManager::instance->music.Get();
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_TRUE(music->loop);
    ASSERT_TRUE(music->clip);
    EXPECT_GE(music->clip->Length(), 30.0f) << "at least half a minute before it repeats";
    EXPECT_LT(music->volume, 0.5f) << "below the effects";
    game::LevelSelection::loadedLevel = nullptr;
}

class ShippedLevel : public ::testing::TestWithParam<std::string> {};

// The first run measures what the level can do to a base that does not fall; the second uses the
// scene's own health and checks that this is enough to lose.
TEST_P(ShippedLevel, WithNoTowersEveryWaveRunsEverySpawnPathReachesTheGoalAndTheMatchIsLost) {
    const LevelRun full = Play(GetParam(), kHealthToSpare);
    ASSERT_TRUE(full.played) << "the level or the match scene did not load";
    ASSERT_TRUE(full.ended) << "still playing after " << full.frames << " frames";
    EXPECT_EQ(full.errors, 0);
    EXPECT_EQ(full.warnings, 0);
    EXPECT_EQ(full.wavesStarted, full.waveCount);
    // The set drops repeats: waves at points 0, 1 and 0 give a size of 2, which matches a map with
    // two spawn points.
    EXPECT_EQ(full.spawnersUsed.size(), full.spawnPoints) << "every spawn point of the map sends a wave";
    // The message is evaluated only when the check fails, and then the list has a first element.
    EXPECT_TRUE(full.unwalked.empty()) << "tiles no enemy walked, first " << full.unwalked.front();
    // Nobody shoots: every enemy reaches the goal and pays nothing.
    EXPECT_EQ(full.totalKills, full.totalEnemies);
    EXPECT_EQ(full.rewards, 0);
    // Health lost over all waves: 1000000 down to 999960 would be 40, and the scene's own health
    // must lie below that.
    const int damage = full.maxHealth - full.health;
    EXPECT_GT(damage, 0);

    // Passing 0 keeps the scene's health.
    const LevelRun lost = Play(GetParam(), 0);
    ASSERT_TRUE(lost.played && lost.ended);
    EXPECT_GT(lost.maxHealth, 0);
    EXPECT_LT(lost.maxHealth, damage) << "the level's enemies do more damage than the keep's health";
    EXPECT_EQ(lost.health, 0) << "a player who builds nothing loses";
    // At most waveCount, as the loss may come as late as the last wave.
    EXPECT_LT(lost.wavesStarted, lost.waveCount + 1);
    EXPECT_EQ(lost.errors, 0);
}

// Test names may not contain slashes or dots, so only the part between them is kept: in
// "levels/level3.json" they sit at 6 and 13, which gives 6 characters from 7, "level3".
std::string LevelName(const ::testing::TestParamInfo<std::string>& info) {
    const std::string& f = info.param;  // "levels/levelN.json"
    return f.substr(f.find('/') + 1, f.rfind('.') - f.find('/') - 1);
}

// A fixed list, not read from the chain: a new level has to be added here and to the chain test's
// expectations.
INSTANTIATE_TEST_SUITE_P(Shipped, ShippedLevel,
                         ::testing::Values("levels/level1.json", "levels/level2.json", "levels/level3.json",
                                           "levels/level4.json", "levels/level5.json"),
                         LevelName);

}  // namespace
