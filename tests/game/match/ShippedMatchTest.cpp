// The shipped level played headless from the match scene to its end by the scripted player: its
// towers are built and upgraded through taps on the slots and presses on the panels.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/EngineSetup.h"
#include "game/autoplay/FirstLevelPlan.h"
#include "game/enemies/EnemyStats.h"
#include "game/enemies/TollClip.h"
#include "game/frontend/LevelSelection.h"
#include "game/match/GameController.h"
#include "game/match/Level.h"
#include "game/match/ShopManager.h"
#include "game/match/SpawnManager.h"
#include "platform/anim/Anim.h"
#include "platform/assets/Assets.h"
#include "platform/sdk/Sdk.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

const std::string kAssets = std::string(TOLLKEEP_TEST_DATA) + "/../../assets";
constexpr int kFrameCap = 60 * 60 * 5;  // five minutes of match time; the match takes about two

/// What a player would see of one match, gathered after every frame.
struct Outcome {
    bool played = false;  // the scene loaded and the frames ran
    bool ended = false;
    int frames = 0;
    int wavesStarted = 0;
    int totalEnemies = 0;
    int totalKills = 0;
    int health = 0;
    int maxHealth = 0;
    int rewards = 0;  // coin increases after the starting credit: one per kill paid
    bool tookUpperBranch = false;
    bool tookLowerBranch = false;
    bool gateOpened = false;
    bool gateOpenedFully = false;
    std::vector<std::string> playerJournal;
    bool playerDone = false;
    std::vector<std::string> analyticsCalls;
    std::vector<RecordingAnalytics::Record> analyticsRecords;
    int errors = 0;
    int warnings = 0;
};

bool Near(Vec3 p, float x, float z) { return std::fabs(p.x - x) < 0.5f && std::fabs(p.z - z) < 0.5f; }

/// Loads the match scene with the shipped level and plays it until game over (or the cap).
void Play(Outcome& out) {
    auto analytics = std::make_shared<RecordingAnalytics>();
    sdk::ScopedAnalytics scopedAnalytics(analytics);
    LogCapture logs;
    int lastCoins = -1;
    const auto coinsHandler = game::ShopManager::OnCoinsChange.Add([&](std::int32_t balance) {
        if (lastCoins >= 0 && balance > lastCoins) ++out.rewards;
        lastCoins = balance;
    });
    {
        testing_support::TestWorld w(1.0f / 60.0f, 7);
        app::WireTapHook(w.engine);
        AssetStore& store = w.engine.Module<AssetStore>();
        store.SetRoot(kAssets);
        game::Level* level = store.InstallScenes() ? store.Load<game::Level>("levels/level1.json") : nullptr;
        game::LevelSelection::loadedLevel = level;
        game::SpawnManager* spawner = nullptr;
        game::GameController* controller = nullptr;
        SceneObject* gate = nullptr;
        if (level && w.engine.GetScenes().LoadNow("SampleScene")) {
            spawner = game::SpawnManager::instance.Get();
            controller = game::GameController::instance.Get();
            gate = w.World().Find("Toll Gate");
        }
        auto* gateAnimator = gate ? gate->GetComponent<AnimationStateMachine>() : nullptr;
        if (spawner && controller && gateAnimator && gate->GetComponent<game::TollClip>()) {
            out.played = true;
            spawner->onWaveStarted.AddListener([&] { ++out.wavesStarted; });
            game::ScriptedPlayer player(w.engine);
            game::PlanFirstLevel(player);
            while (!controller->HasMatchEnded() && out.frames < kFrameCap) {
                player.BeforeFrame();
                w.Step();
                ++out.frames;
                if (game::SpawnManager* s = game::SpawnManager::instance.Get())
                    out.totalEnemies = s->totalEnemies;
                out.gateOpened = out.gateOpened || gateAnimator->GetBool("IsOpen");
                out.gateOpenedFully = out.gateOpenedFully || gateAnimator->IsInState("Open");
                for (SceneObject* enemy : w.World().FindAllWithTag(game::EnemyStats::kEnemyTag)) {
                    const Vec3 p = enemy->GetTransform().Position();
                    out.tookUpperBranch = out.tookUpperBranch || Near(p, -4, 4);
                    out.tookLowerBranch = out.tookLowerBranch || Near(p, -4, 0);
                }
            }
            out.playerJournal = player.Journal();
            out.playerDone = player.Done();
            out.ended = controller->HasMatchEnded();
            out.totalKills = controller->totalKills;
            out.health = controller->currentHealth;
            out.maxHealth = controller->maxHealth;
        }
        game::LevelSelection::loadedLevel = nullptr;
    }
    game::ShopManager::OnCoinsChange.Remove(coinsHandler);
    out.analyticsCalls = analytics->Calls();
    out.analyticsRecords = analytics->Records();
    out.errors = logs.CountLevel(LogLevel::Error);
    out.warnings = logs.CountLevel(LogLevel::Warning);
}

// One match serves every test here: it takes a couple of thousand frames.
class ShippedMatch : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        outcome = Outcome{};
        Play(outcome);
    }
    static Outcome outcome;
};
Outcome ShippedMatch::outcome;

TEST_F(ShippedMatch, PlaysToAWinWithScriptedTapsAndNoErrors) {
    ASSERT_TRUE(outcome.played) << "the shipped level or the match scene did not load";
    ASSERT_TRUE(outcome.ended) << "still playing after " << outcome.frames << " frames";
    EXPECT_GT(outcome.health, 0) << "the build order wins the first level";
    // The result went out once, after the start event, with the level's number; the towers'
    // purchases and upgrades went out as design events.
    std::vector<RecordingAnalytics::Record> progression;
    std::vector<std::string> design;
    for (const auto& r : outcome.analyticsRecords) {
        if (r.kind == RecordingAnalytics::Kind::Progression) progression.push_back(r);
        if (r.kind == RecordingAnalytics::Kind::Design) design.push_back(r.name);
    }
    ASSERT_EQ(progression.size(), 2u);
    EXPECT_EQ(outcome.analyticsCalls[0], "ProgressionEvent(start, 1)");
    ASSERT_GE(design.size(), 4u);
    EXPECT_EQ(design[0], "BuyTurret_Twin Gun");
    EXPECT_EQ(design[1], "BuyTurret_Bolt Thrower");
    EXPECT_EQ(design[2], "BuyTurret_Mortar");
    EXPECT_EQ(design[3], "UpgradeTurret_Twin Gun 2");
    EXPECT_GE(outcome.playerJournal.size(), 4u);
    const RecordingAnalytics::Record& result = progression[1];
    EXPECT_EQ(result.level, "1");
    EXPECT_EQ(result.status, outcome.health > 0 ? ProgressionStatus::Complete : ProgressionStatus::Fail);
    EXPECT_EQ(outcome.errors, 0);
    EXPECT_EQ(outcome.warnings, 0);
}

TEST_F(ShippedMatch, EnemiesForkPassTheGateGetShotAndReachTheGoal) {
    ASSERT_TRUE(outcome.played && outcome.ended);
    EXPECT_EQ(outcome.wavesStarted, 5);
    EXPECT_TRUE(outcome.tookUpperBranch && outcome.tookLowerBranch) << "the fork sends enemies both ways";
    EXPECT_TRUE(outcome.gateOpened && outcome.gateOpenedFully) << "enemies open the toll gate";
    EXPECT_GT(outcome.rewards, 0) << "turrets kill and kills pay";
    EXPECT_LT(outcome.health, outcome.maxHealth) << "some enemies get through";
    if (outcome.health > 0) {
        // A win: every enemy is gone, each either killed (and paid) or at the goal.
        EXPECT_EQ(outcome.totalKills, outcome.totalEnemies);
        EXPECT_LT(outcome.rewards, outcome.totalEnemies);
    }
}

}  // namespace
