#pragma once
// A small match for the enemy tests: controller (with its game loop), shop and spawner; the
// world-space canvas "EnemyHealthCanvas"; a main camera; and enemy, health-bar and coin pop-up
// templates built in code the way the shipped ones are (enemy root tagged "Enemy" with a
// kinematic body, a capsule, the traveler, EnemyStats and EnemySounds; a sensor child with a
// small trigger sphere and the navigator; an effect holder point).
#include <memory>
#include <string>
#include <vector>

#include "PathWorld.h"
#include "game/enemies/EnemySounds.h"
#include "game/enemies/EnemyStats.h"
#include "game/enemies/GUI_CoinDrop.h"
#include "game/enemies/GUI_EnemyHealth.h"
#include "game/match/GameController.h"
#include "game/match/GameLoop.h"
#include "game/match/ShopManager.h"
#include "game/match/SpawnManager.h"
#include "platform/render/Camera.h"
#include "platform/sdk/Sdk.h"
#include "platform/ui/Ui.h"

namespace enemies_test {

class EnemyWorld : public PathWorld {
public:
    explicit EnemyWorld(std::uint64_t seed = 12345) : PathWorld(seed), m_analytics(analytics) {
        camera = &World().CreateObject("Main Camera");
        camera->GetTransform().SetPosition({0, 10, -10});
        camera->GetTransform().LookAt({0, 0, 0});
        camera->AddComponent<engine::Camera>().isMain = true;

        canvas = &World().CreateObject("EnemyHealthCanvas");
        canvas->AddComponent<engine::UiCanvas>().mode = engine::UiCanvasMode::WorldSpace;

        BuildHealthBarTemplate();
        BuildCoinDropTemplate();
        BuildEnemyTemplate();
    }

    /// The match singletons. The spawner's `totalEnemies`, against which the win is decided, is
    /// set after the start frame (so that it stands whatever the spawner's start counted), high
    /// enough that no test wins by accident.
    void Match(int maxHealth = 10, int startingCoins = 0) {
        engine::SceneObject& game = World().CreateObject("GameController");
        controller = &game.AddComponent<game::GameController>();
        controller->maxHealth = maxHealth;
        game.AddComponent<game::GameLoop>();
        shop = &World().CreateObject("ShopManager").AddComponent<game::ShopManager>();
        shop->startingCoins = startingCoins;
        spawner = &World().CreateObject("SpawnManager").AddComponent<game::SpawnManager>();
        Step();
        SetTotalEnemies(1000);
    }
    void SetTotalEnemies(int total) { spawner->totalEnemies = total; }

    /// Clones the enemy template at `position` (facing world forward) and runs its start hook.
    game::EnemyStats& Spawn(engine::Vec3 position = {0, 0, 0}, bool start = true) {
        engine::SceneObject& clone = World().Clone(*enemyTemplate, position, engine::Quat::Identity());
        if (start) Step();
        return *clone.GetComponent<game::EnemyStats>();
    }

    /// Active coin pop-ups and health bars in the scene.
    int PopUps() { return static_cast<int>(World().FindAll<game::GUI_CoinDrop>().size()); }
    int Bars() { return static_cast<int>(World().FindAll<game::GUI_EnemyHealth>().size()); }

    /// A template of one object with a marker component, for hit and death effects.
    engine::SceneObject& EffectTemplate(const std::string& name) {
        engine::SceneObject& fx = World().CreateTemplate(name);
        fx.GetTransform().SetEulerAngles({0, 45, 0});  // clones must not take this rotation
        return fx;
    }

    std::shared_ptr<engine::RecordingAnalytics> analytics = std::make_shared<engine::RecordingAnalytics>();

    engine::SceneObject* camera = nullptr;
    engine::SceneObject* canvas = nullptr;
    engine::SceneObject* healthBarTemplate = nullptr;
    engine::SceneObject* coinDropTemplate = nullptr;
    engine::SceneObject* enemyTemplate = nullptr;
    game::GameController* controller = nullptr;
    game::ShopManager* shop = nullptr;
    game::SpawnManager* spawner = nullptr;

private:
    void BuildHealthBarTemplate() {
        engine::SceneObject& bar = World().CreateTemplate("HealthBar");
        bar.GetTransform().SetEulerAngles({0, 180, 0});
        bar.AddComponent<engine::UiRect>().size = {1, 0.2f};
        bar.AddComponent<engine::UiImage>().color = engine::Color::Black();  // background
        auto& gui = bar.AddComponent<game::GUI_EnemyHealth>();
        engine::SceneObject& fill = World().CreateObject("Fill", &bar.GetTransform());
        fill.AddComponent<engine::UiRect>().Stretch();
        auto& image = fill.AddComponent<engine::UiImage>();
        image.fill = engine::UiImageFill::Horizontal;
        gui.filledImage = &image;
        gui.lookAtCamera = true;
        gui.fillAnimationModifier = 0.5f;
        healthBarTemplate = &bar;
    }
    void BuildCoinDropTemplate() {
        engine::SceneObject& drop = World().CreateTemplate("CoinDrop");
        drop.AddComponent<engine::UiRect>().size = {0.5f, 0.5f};
        drop.AddComponent<engine::UiImage>();
        auto& gui = drop.AddComponent<game::GUI_CoinDrop>();
        engine::SceneObject& value = World().CreateObject("Value", &drop.GetTransform());
        value.AddComponent<engine::UiRect>().Stretch();
        gui.valueText = &value.AddComponent<engine::UiText>();
        gui.verticalOffset = 1;
        gui.speedModifier = 5;
        gui.verticalAnimationDistance = 2;
        coinDropTemplate = &drop;
    }
    void BuildEnemyTemplate() {
        engine::SceneObject& root = World().CreateTemplate("Enemy");
        root.SetTag("Enemy");
        root.SetLayer(game::EnemyStats::kEnemyLayer);
        game::PathTraveler& traveler = AddTravelerParts(World(), root, 2, 0.1f);
        (void)traveler;
        auto& source = root.AddComponent<engine::AudioSource>();
        auto& sounds = root.AddComponent<game::EnemySounds>();
        sounds.hitAudioSource = &source;
        auto& stats = root.AddComponent<game::EnemyStats>();
        stats.health = 100;
        stats.damage = 2;
        stats.coinReward = 15;
        stats.healthGuiScale = 0.5f;
        stats.healthGuiVerticalOffset = 1.5f;
        stats.healthGuiPrefab = healthBarTemplate;
        stats.GUICoinDrop = coinDropTemplate;
        engine::SceneObject& holder = World().CreateObject("EffectHolder", &root.GetTransform());
        holder.GetTransform().SetLocalPosition({0, 0.8f, 0});
        stats.effectHolder = &holder;
        enemyTemplate = &root;
    }

    engine::sdk::ScopedAnalytics m_analytics;
};

}  // namespace enemies_test
