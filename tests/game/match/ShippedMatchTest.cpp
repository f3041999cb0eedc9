// The shipped level played headless as a player reaches it: the start-up scene, the menu, a
// press on the play button and one on level 1's entry; then the match to its end, played by the
// greedy autoplayer: its towers are built and upgraded through taps on the slots and presses on
// the panels.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/EngineSetup.h"
#include "game/ads/AdsManager.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/enemies/EnemyStats.h"
#include "game/frontend/LevelSelection.h"
#include "game/frontend/SaveManager.h"
#include "game/match/GameController.h"
#include "game/match/Level.h"
#include "game/match/ShopManager.h"
#include "game/match/SpawnManager.h"
#include "platform/assets/Assets.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/sdk/Sdk.h"
#include "platform/store/Store.h"
#include "platform/ui/Ui.h"
#include "support/ShippedAssets.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

constexpr int kMatchFrameCap = 60 * 60 * 5;  // five minutes of match time; the match takes about two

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
    std::vector<std::string> playerJournal;
    std::vector<std::string> analyticsCalls;
    std::vector<RecordingAnalytics::Record> analyticsRecords;
    int errors = 0;
    int warnings = 0;  // besides "SaveManager Loaded" and the HUD's audio-settings lines
    int saveLoaded = 0;
    std::string storedRecord;  // the save record in the store after the match
};

/// Frames until `done` holds, at most `limit`; whether it came.
template <class F>
bool StepUntil(testing_support::TestWorld& w, F done, int limit = 600) {
    for (int i = 0; i < limit && !done(); ++i) w.Step();
    return done();
}

/// Presses and releases the mouse on an element of the interface, through the input module.
bool ClickOn(testing_support::TestWorld& w, const SceneObject* element) {
    const auto box = element ? UiSystem::Of(w.engine).ScreenRect(*element) : std::nullopt;
    if (!box) return false;
    Input::Of(w.engine).Scripted().SetMousePosition(box->Center()).ClickMouse();
    return true;
}

/// From the start-up scene through the menu into the match scene with level 1.
bool ReachTheMatchThroughTheMenu(testing_support::TestWorld& w) {
    Scenes& scenes = w.engine.GetScenes();
    if (!w.engine.Module<AssetStore>().InstallScenes() || scenes.BuildList().empty() ||
        !scenes.LoadNow(scenes.BuildList().front()))
        return false;
    if (!StepUntil(w, [&] { return scenes.ActiveName() == "MainMenu"; })) return false;
    w.Step();  // the menu's start hooks show the entries
    const SceneObject* levels = w.World().Find("Levels");
    const auto& entries = levels ? levels->GetTransform().Children() : std::vector<Transform*>{};
    if (entries.empty() || !ClickOn(w, w.World().Find("Play Button"))) return false;
    const UiButton* entry = entries.front()->Owner().GetComponent<UiButton>();
    if (!entry || !StepUntil(w, [&] { return entry->IsUsable(); })) return false;
    if (!ClickOn(w, &entry->Owner())) return false;
    return StepUntil(w, [&] { return scenes.ActiveName() == "SampleScene"; });
}

bool Near(Vec3 p, float x, float z) { return std::fabs(p.x - x) < 0.5f && std::fabs(p.z - z) < 0.5f; }

/// Starts from the start-up scene, picks level 1 in the menu and plays the match until game
/// over (or the cap), on a fresh store in memory.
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
        app::WireTapHook(w.engine);
        w.engine.Module<AssetStore>().SetRoot(testing_support::kShippedAssets);
        game::SpawnManager* spawner = nullptr;
        game::GameController* controller = nullptr;
        if (ReachTheMatchThroughTheMenu(w) && game::LevelSelection::loadedLevel &&
            game::LevelSelection::loadedLevel->level == 1) {
            spawner = game::SpawnManager::instance.Get();
            controller = game::GameController::instance.Get();
        }
        if (spawner && controller) {
            out.played = true;
            spawner->onWaveStarted.AddListener([&] { ++out.wavesStarted; });
            ScriptedInput& input = Input::Of(w.engine).Scripted();
            game::AutoPlayer player(w.engine, game::AutoPlayer::Strategy::Greedy,
                                    [&input](Vec2 at, bool down) {
                                        input.SetMousePosition(at);
                                        down ? input.PressMouse() : input.ReleaseMouse();
                                    });
            while (!controller->HasMatchEnded() && out.frames < kMatchFrameCap) {
                player.BeforeFrame();
                w.Step();
                ++out.frames;
                if (game::SpawnManager* s = game::SpawnManager::instance.Get())
                    out.totalEnemies = s->totalEnemies;
                for (SceneObject* enemy : w.World().FindAllWithTag(game::EnemyStats::kEnemyTag)) {
                    const Vec3 p = enemy->GetTransform().Position();
                    out.tookUpperBranch = out.tookUpperBranch || Near(p, 0, 6);
                    out.tookLowerBranch = out.tookLowerBranch || Near(p, 0, -2);
                }
            }
            out.playerJournal = player.Journal();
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
    int settingsLines = 0;  // the HUD's audio buttons report the record at warning level
    for (const LogCapture::Line& line : logs.Lines())
        settingsLines +=
            line.text.starts_with("MatchGuiController loaded depending on the following settings ");
    out.warnings = logs.CountLevel(LogLevel::Warning) - out.saveLoaded - settingsLines;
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
    // The menu started the SDK; the result went out once, after the start event, with the
    // level's number; the towers' purchases and upgrades went out as design events.
    std::vector<RecordingAnalytics::Record> progression;
    std::vector<std::string> design;
    for (const auto& r : outcome.analyticsRecords) {
        if (r.kind == RecordingAnalytics::Kind::Progression) progression.push_back(r);
        if (r.kind == RecordingAnalytics::Kind::Design) design.push_back(r.name);
    }
    ASSERT_EQ(progression.size(), 2u);
    EXPECT_EQ(outcome.analyticsCalls[0], "Initialize()");
    EXPECT_EQ(outcome.analyticsCalls[1], "ProgressionEvent(start, 1)");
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
    EXPECT_EQ(outcome.saveLoaded, 1) << "the start-up scene's save manager";
    EXPECT_FALSE(outcome.storedRecord.empty());
}

TEST_F(ShippedMatch, EnemiesForkGetShotAndEveryGoneEnemyIsAccountedFor) {
    ASSERT_TRUE(outcome.played && outcome.ended);
    EXPECT_EQ(outcome.wavesStarted, 4);
    EXPECT_TRUE(outcome.tookUpperBranch && outcome.tookLowerBranch) << "the fork sends enemies both ways";
    EXPECT_GT(outcome.rewards, 0) << "turrets kill and kills pay";
    if (outcome.health > 0) {
        // A win: every enemy is gone, each either killed (and paid) or at the goal, where it
        // cost the keep at least one point.
        EXPECT_EQ(outcome.totalKills, outcome.totalEnemies);
        EXPECT_LE(outcome.rewards, outcome.totalEnemies);
        EXPECT_GE(outcome.rewards + (outcome.maxHealth - outcome.health), outcome.totalEnemies);
    }
}

}  // namespace
