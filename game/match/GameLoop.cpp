#include "game/match/GameLoop.h"

#include <string>

#include "game/enemies/EnemyStats.h"
#include "game/frontend/AudioFunctions.h"
#include "game/frontend/LevelSelection.h"
#include "game/match/GameController.h"
#include "game/match/MatchGUIController.h"
#include "game/match/SpawnManager.h"
#include "platform/render/Camera.h"
#include "platform/sdk/Sdk.h"

namespace game {

ENGINE_DEFINE_TYPE(GameLoop)

engine::Ref<GameLoop> GameLoop::instance;

void GameLoop::Describe(engine::TypeBuilder<GameLoop>& t) {
    t.Field("GUI_Game", &GameLoop::GUI_Game)
        .Field("GUI_GameOver", &GameLoop::GUI_GameOver)
        .Field("GUI_PauseMenu", &GameLoop::GUI_PauseMenu)
        .Field("GUI_Options", &GameLoop::GUI_Options)
        .Field("victorySoundEffect", &GameLoop::victorySoundEffect)
        .Operation("GameOver", &GameLoop::GameOver)
        .Operation("DestroyAllEnemies", &GameLoop::DestroyAllEnemies);
}

void GameLoop::OnCreate() { instance = this; }

void GameLoop::OnStart() {
    if (GUI_Game) GUI_Game->SetActive(true);
}

void GameLoop::GameOver(bool isWin) {
    if (MatchGUIController* hud = MatchGUIController::instance.Get()) {
        // Walk a copy: hiding a child may run hooks that change the hierarchy.
        const std::vector<engine::Transform*> children = hud->GetTransform().Children();
        for (engine::Transform* child : children) child->Owner().SetActive(false);
    }
    if (GUI_GameOver) GUI_GameOver->SetActive(true);

    Level* level = LevelSelection::loadedLevel.Get();
    const std::string levelText = level ? std::to_string(level->level) : std::string();
    GameController* controller = GameController::instance.Get();
    if (!isWin) {
        SpawnManager* spawner = SpawnManager::instance.Get();
        engine::sdk::Analytics().ProgressionEvent(engine::ProgressionStatus::Fail, levelText,
                                                  spawner ? spawner->currentWaveIndex : 0);
        return;
    }
    engine::Camera* camera = engine::Camera::Main();
    AudioFunctions::PlayClipAtPosition(victorySoundEffect.Get(),
                                       camera ? camera->GetTransform().Position() : engine::Vec3::Zero());
    CalculateLevelScore();
    engine::sdk::Analytics().ProgressionEvent(engine::ProgressionStatus::Complete, levelText,
                                              controller ? controller->currentHealth : 0);
}

void GameLoop::CalculateLevelScore() {
    GameController* controller = GameController::instance.Get();
    if (!controller) return;
    const int max = controller->maxHealth;
    const int h = controller->currentHealth;
    if (h == max) {
        controller->levelScore = 3;
    } else if (h < max && h > max / 2) {
        controller->levelScore = 2;
    } else {
        controller->levelScore = 1;
    }
}

}  // namespace game

namespace game {

void GameLoop::DestroyAllEnemies() {
    for (engine::SceneObject* enemy : Owner().GetWorld().FindAllWithTag(EnemyStats::kEnemyTag))
        if (EnemyStats* stats = enemy->GetComponent<EnemyStats>()) StartRoutine(stats->Die(0, false));
}

}  // namespace game
