#pragma once
// A small match scene built in code: HUD texts and wave buttons, the controller with its game
// loop, the shop, the spawner with its spawn points and the level loader, playing a level made
// in code. The objects are created in the order least favourable to the start-order rules
// (loader first, HUD last), so the execution order has to do the work.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/enemies/EnemyStats.h"
#include "game/enemies/GUI_EnemyHealth.h"
#include "game/enemies/PathTraveler.h"
#include "game/frontend/LevelSelection.h"
#include "game/match/GameController.h"
#include "game/match/GameLoop.h"
#include "game/match/Level.h"
#include "game/match/LevelLoader.h"
#include "game/match/MatchGUIController.h"
#include "game/match/ShopManager.h"
#include "game/match/SpawnManager.h"
#include "platform/assets/Assets.h"
#include "platform/sdk/Sdk.h"
#include "platform/ui/Ui.h"
#include "support/TestWorld.h"

namespace match_test {

inline constexpr engine::Vec3 kSpawnOffset{0, 0.5f, 0};

struct MatchOptions {
    std::int32_t maxHealth = 20;
    std::int32_t startingCoins = 120;
    std::int32_t levelNumber = 4;
    int spawnPoints = 2;
};

class MatchScene {
public:
    explicit MatchScene(MatchOptions options = {}) : m_options(options) {
        log.SetEcho(false);
        auto level = std::make_unique<game::Level>();
        auto waves = std::make_unique<game::wavesData>();
        waveData = waves.get();
        this->level = level.get();
        store().Add("levels/test_waves.json", std::move(waves));
        store().Add("levels/test_level.json", std::move(level));
        this->level->level = options.levelNumber;
        this->level->startingCoins = options.startingCoins;
        this->level->waveData = waveData;
        engine::SceneObject& map = world().CreateTemplate("Map");
        world().CreateObject("Ground", &map.GetTransform());
        this->level->map = &map;
        engine::SceneObject& bar = world().CreateTemplate("HealthBar");
        bar.AddComponent<game::GUI_EnemyHealth>();
        enemy = &world().CreateTemplate("Enemy");
        enemy->SetTag("Enemy");
        enemy->SetLayer(game::EnemyStats::kEnemyLayer);
        auto& stats = enemy->AddComponent<game::EnemyStats>();
        stats.health = 10;
        stats.damage = 1;
        stats.coinReward = 5;
        stats.healthGuiPrefab = &bar;
        auto& traveler = enemy->AddComponent<game::PathTraveler>();
        traveler.speed = 0;
        traveler.spawnOffset = kSpawnOffset;
    }

    engine::World& world() { return w.World(); }
    engine::AssetStore& store() { return w.engine.Module<engine::AssetStore>(); }

    /// A wave of groups (enemies, spawn rate) at spawn point `spawner`.
    void AddWave(float spawnDelay, std::vector<std::pair<int, float>> groups, int spawner = 0) {
        std::vector<game::SubWave> subWaves;
        for (auto [count, rate] : groups) subWaves.emplace_back(enemy, rate, count);
        waveData->waves.emplace_back(std::move(subWaves), spawnDelay, spawner);
    }

    /// Loads the match scene (creation hooks run); its start hooks run in the next frame.
    void Load() {
        game::LevelSelection::loadedLevel = level;
        w.engine.GetScenes().Register("SampleScene", [this](engine::Engine&) { Build(); });
        ASSERT_TRUE(w.engine.GetScenes().LoadNow("SampleScene"));
    }
    /// Loads and runs the first frame (start hooks).
    void Start() {
        Load();
        w.Step();
    }

    /// Enemies alive (objects tagged "Enemy").
    std::vector<engine::SceneObject*> Enemies() { return world().FindAllWithTag("Enemy"); }
    /// Deals every enemy alive a lethal hit; they die in the frame hooks of the next frame.
    void HitAllLethally() {
        for (engine::SceneObject* e : Enemies())
            if (auto* s = e->GetComponent<game::EnemyStats>()) s->Damage(1000);
    }
    /// What the goal does with an arriving enemy: its damage off the base, then its death
    /// without reward, run by another component.
    void ArriveAtGoal(engine::SceneObject& enemyObject) {
        auto* stats = enemyObject.GetComponent<game::EnemyStats>();
        controller->Damage(stats->damage);
        loop->StartRoutine(stats->Die(0, false));
    }
    int SecondsToFrames(float seconds) const { return static_cast<int>(seconds * 60.0f + 0.5f); }

    testing_support::TestWorld w;
    engine::LogCapture log;
    std::shared_ptr<engine::RecordingAnalytics> analytics = std::make_shared<engine::RecordingAnalytics>();
    engine::sdk::ScopedAnalytics scopedAnalytics{analytics};

    game::Level* level = nullptr;
    game::wavesData* waveData = nullptr;
    engine::SceneObject* enemy = nullptr;

    engine::Ref<game::LevelLoader> loader;
    engine::Ref<game::MatchGUIController> hud;
    engine::Ref<game::GameController> controller;
    engine::Ref<game::GameLoop> loop;
    engine::Ref<game::ShopManager> shop;
    engine::Ref<game::SpawnManager> spawner;
    engine::Ref<engine::UiText> healthText, coinsText, waveCounter, waveTimer;
    engine::Ref<engine::SceneObject> startButton, skipButton, gameUi, gameOverUi;
    std::vector<engine::Ref<engine::SceneObject>> spawnPoints;
    int gameStartedCount = 0;
    int gameEndedCount = 0;

private:
    engine::UiText& Label(engine::SceneObject& parent, const char* name) {
        return world().CreateObject(name, &parent.GetTransform()).AddComponent<engine::UiText>();
    }

    void Build() {
        loader = &world().CreateObject("LevelLoader").AddComponent<game::LevelLoader>();

        engine::SceneObject& hudObject = world().CreateObject("HUD");
        gameUi = &world().CreateObject("InGame", &hudObject.GetTransform());
        healthText = &Label(*gameUi, "Health");
        coinsText = &Label(*gameUi, "Coins");
        waveCounter = &Label(*gameUi, "WaveCounter");
        startButton = &world().CreateObject("WaveStart", &hudObject.GetTransform());
        skipButton = &world().CreateObject("WaveSkip", &hudObject.GetTransform());
        waveTimer = &Label(*skipButton, "Timer");
        startButton->SetActive(false);
        skipButton->SetActive(false);
        world().CreateObject(game::EnemyStats::kHealthCanvasName);
        gameOverUi = &world().CreateObject("GameOver");
        gameOverUi->SetActive(false);
        auto& h = hudObject.AddComponent<game::MatchGUIController>();
        h.health = healthText;
        h.coins = coinsText;
        h.waveCounter = waveCounter;
        h.waveTimer = waveTimer;
        h.waveStartButton = startButton;
        h.waveSkipButton = skipButton;
        hud = &h;

        engine::SceneObject& managers = world().CreateObject("GameManager");
        auto& c = managers.AddComponent<game::GameController>();
        c.maxHealth = m_options.maxHealth;
        c.gameStarted.AddListener([this] { ++gameStartedCount; });
        c.gameEnded.AddListener([this] { ++gameEndedCount; });
        controller = &c;
        auto& l = managers.AddComponent<game::GameLoop>();
        l.GUI_Game = gameUi;
        l.GUI_GameOver = gameOverUi;
        loop = &l;

        shop = &world().CreateObject("Shop").AddComponent<game::ShopManager>();

        engine::SceneObject& spawnerObject = world().CreateObject("Spawner");
        auto& s = spawnerObject.AddComponent<game::SpawnManager>();
        for (int i = 0; i < m_options.spawnPoints; ++i) {
            auto& point =
                world().CreateObject("SpawnPoint" + std::to_string(i), &spawnerObject.GetTransform());
            point.GetTransform().SetPosition({10.0f * static_cast<float>(i), 0, 0});
            s.spawners.push_back(&point);
            spawnPoints.push_back(&point);
        }
        spawner = &s;
    }

    MatchOptions m_options;
};

}  // namespace match_test
