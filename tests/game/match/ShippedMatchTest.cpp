// The shipped level played headless from the start-up scene through the match scene to its end,
// with no input.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/ads/AdsManager.h"
#include "game/enemies/EnemyStats.h"
#include "game/enemies/TollClip.h"
#include "game/frontend/LevelSelection.h"
#include "game/frontend/SaveManager.h"
#include "game/match/GameController.h"
#include "game/match/Level.h"
#include "game/match/ShopManager.h"
#include "game/match/SpawnManager.h"
#include "platform/anim/Anim.h"
#include "platform/assets/Assets.h"
#include "platform/sdk/Sdk.h"
#include "platform/store/Store.h"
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
    std::vector<std::string> analyticsCalls;
    std::vector<RecordingAnalytics::Record> analyticsRecords;
    int errors = 0;
    int warnings = 0;  // besides the save manager's one "SaveManager Loaded"
    int saveLoaded = 0;
    std::string storedRecord;  // the save record in the store after the match
};

bool Near(Vec3 p, float x, float z) { return std::fabs(p.x - x) < 0.5f && std::fabs(p.z - z) < 0.5f; }

/// Starts from the start-up scene with the shipped level chosen, goes on to the match scene and
/// plays it until game over (or the cap), on a fresh store in memory.
void Play(Outcome& out) {
    auto analytics = std::make_shared<RecordingAnalytics>();
    sdk::ScopedAnalytics scopedAnalytics(analytics);
    sdk::ScopedAds scopedAds(std::make_shared<RecordingAdMediation>());
    Store::UseInMemoryDefault();
    LogCapture logs;
    int lastCoins = -1;
    const auto coinsHandler = game::ShopManager::OnCoinsChange.Add([&](std::int32_t balance) {
        if (lastCoins >= 0 && balance > lastCoins) ++out.rewards;
        lastCoins = balance;
    });
    {
        testing_support::TestWorld w(1.0f / 60.0f, 7);
        AssetStore& store = w.engine.Module<AssetStore>();
        store.SetRoot(kAssets);
        game::Level* level = store.InstallScenes() ? store.Load<game::Level>("levels/level1.json") : nullptr;
        game::LevelSelection::loadedLevel = level;
        game::SpawnManager* spawner = nullptr;
        game::GameController* controller = nullptr;
        SceneObject* gate = nullptr;
        Scenes& scenes = w.engine.GetScenes();
        if (level && scenes.LoadNow(scenes.BuildList().front())) w.Step();
        if (scenes.ActiveName() == "SampleScene") {
            spawner = game::SpawnManager::instance.Get();
            controller = game::GameController::instance.Get();
            gate = w.World().Find("Toll Gate");
        }
        auto* gateAnimator = gate ? gate->GetComponent<AnimationStateMachine>() : nullptr;
        if (spawner && controller && gateAnimator && gate->GetComponent<game::TollClip>()) {
            out.played = true;
            spawner->onWaveStarted.AddListener([&] { ++out.wavesStarted; });
            while (!controller->HasMatchEnded() && out.frames < kFrameCap) {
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
            out.ended = controller->HasMatchEnded();
            out.totalKills = controller->totalKills;
            out.health = controller->currentHealth;
            out.maxHealth = controller->maxHealth;
        }
        game::LevelSelection::loadedLevel = nullptr;
        game::AdsManager::ResetState();
    }
    out.storedRecord = Store::Default().GetString("SaveData");
    Store::CloseDefault();
    game::ShopManager::OnCoinsChange.Remove(coinsHandler);
    out.analyticsCalls = analytics->Calls();
    out.analyticsRecords = analytics->Records();
    out.errors = logs.CountLevel(LogLevel::Error);
    out.saveLoaded = logs.Count(LogLevel::Warning, "SaveManager Loaded");
    out.warnings = logs.CountLevel(LogLevel::Warning) - out.saveLoaded;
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

TEST_F(ShippedMatch, PlaysToAResultWithNoInputAndNoErrors) {
    ASSERT_TRUE(outcome.played) << "the shipped level or the match scene did not load";
    ASSERT_TRUE(outcome.ended) << "still playing after " << outcome.frames << " frames";
    // The result went out once, after the start event, with the level's number.
    ASSERT_EQ(outcome.analyticsRecords.size(), 2u);
    EXPECT_EQ(outcome.analyticsCalls[0], "ProgressionEvent(start, 1)");
    const RecordingAnalytics::Record& result = outcome.analyticsRecords[1];
    EXPECT_EQ(result.level, "1");
    EXPECT_EQ(result.status, outcome.health > 0 ? ProgressionStatus::Complete : ProgressionStatus::Fail);
    EXPECT_EQ(outcome.errors, 0);
    EXPECT_EQ(outcome.warnings, 0);
    EXPECT_EQ(outcome.saveLoaded, 1) << "the start-up scene's save manager";
    EXPECT_FALSE(outcome.storedRecord.empty());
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
