/*
 * Carries out the end of a match and the pause, restart and menu actions. GameOver locks the
 * game-over buttons, schedules the interstitial, replaces the HUD's contents with the game-over
 * screen and then branches into ShowWin or ShowLoss. The buttons come back separately, through
 * OnInterstitialComplete, once the ad step has answered. The outcome itself is decided by
 * GameController, whose health and score are read and set here.
 */
#include "game/match/GameLoop.h"

#include <string>

#include "game/ads/AdsManager.h"
#include "game/enemies/EnemyStats.h"
#include "game/frontend/AudioFunctions.h"
#include "game/frontend/LevelSelection.h"
#include "game/frontend/LevelStars.h"
#include "game/frontend/SaveManager.h"
#include "game/match/GameController.h"
#include "game/match/MatchGUIController.h"
#include "game/match/SpawnManager.h"
#include "platform/render/Camera.h"
#include "platform/sdk/Sdk.h"
#include "toolkit/SequenceBuilder.h"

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
        .Operation("GUI_PauseGame", &GameLoop::GUI_PauseGame)
        .Operation("GUI_RestartGame", &GameLoop::GUI_RestartGame)
        .Operation("GUI_ReturnToMainMenu", &GameLoop::GUI_ReturnToMainMenu)
        .Operation("GUI_ToggleOptionsMenu", &GameLoop::GUI_ToggleOptionsMenu)
        .Operation("DestroyAllEnemies", &GameLoop::DestroyAllEnemies);
}

// Set without a check, so of two game loops the one created last is the instance.
void GameLoop::OnCreate() { instance = this; }

void GameLoop::OnStart() {
    if (GUI_Game) GUI_Game->SetActive(true);
}

namespace {

std::string LoadedLevelText() {
    const Level* level = LevelSelection::loadedLevel.Get();
    // Without a loaded level the win and loss events are still sent, with an empty level text.
    return level ? std::to_string(level->level) : std::string();
}

}  // namespace

void GameLoop::GameOver(bool isWin) {
    MatchGUIController* hud = MatchGUIController::instance.Get();
    if (hud) {
        hud->ToggleGameOverButtons(false);
        if (hud->adLoadingTXT) hud->adLoadingTXT->SetActive(true);
    }
    RequestInterstitial();
    if (hud) {
        // Walk a copy: hiding a child may run hooks that change the hierarchy.
        const std::vector<engine::Transform*> children = hud->GetTransform().Children();
        // The HUD object itself stays active; its component is still needed for the victory or
        // defeat panel and the buttons.
        for (engine::Transform* child : children) child->Owner().SetActive(false);
    }
    // Comes after the loop, which would hide this screen again if it were one of the HUD's
    // children.
    if (GUI_GameOver) GUI_GameOver->SetActive(true);
    if (isWin) {
        ShowWin();
    } else {
        ShowLoss();
    }
}

void GameLoop::RequestInterstitial() {
    // Weak: the step does nothing once the match scene is gone (a load also drops the sequence).
    const engine::Ref<GameLoop> self(this);
    // This just schedules the request: GameOver goes on to show the panels while the delay runs.
    DorvanTools::SequenceBuilder::Sequence()
        ->WaitForSeconds(kAdDelaySeconds, false)
        ->Append([self] {
            if (!self) return;
            AdsManager::ShowInterstitial(
                [self](bool didShowInterstitial) {
                    // The answer may arrive after the match scene has gone, so the reference is
                    // tested again here, apart from the test made before the request.
                    if (GameLoop* loop = self.Get()) loop->OnInterstitialComplete(didShowInterstitial);
                },
                false);
        })
        ->Run();
}

void GameLoop::ShowLoss() {
    if (MatchGUIController* hud = MatchGUIController::instance.Get()) hud->ToggleDefeatPanel(true);
    const SpawnManager* spawner = SpawnManager::instance.Get();
    // A loss is reported with the wave index as its value, a win with the health left, so the two
    // numbers cannot be compared.
    engine::sdk::Analytics().ProgressionEvent(engine::ProgressionStatus::Fail, LoadedLevelText(),
                                              spawner ? spawner->currentWaveIndex : 0);
}

void GameLoop::ShowWin() {
    engine::Camera* camera = engine::Camera::Main();
    AudioFunctions::PlayClipAtPosition(victorySoundEffect.Get(),
                                       camera ? camera->GetTransform().Position() : engine::Vec3::Zero());
    // Has to come before SaveUnlockedLevel, which records levelScore as the level's stars; in the
    // other order a fresh match would record 0.
    CalculateLevelScore();
    if (MatchGUIController* hud = MatchGUIController::instance.Get()) hud->ToggleVictoryPanel(true);
    SaveUnlockedLevel();
    const GameController* controller = GameController::instance.Get();
    engine::sdk::Analytics().ProgressionEvent(engine::ProgressionStatus::Complete, LoadedLevelText(),
                                              controller ? controller->currentHealth : 0);
}

void GameLoop::SaveUnlockedLevel() {
    SaveManager* save = SaveManager::instance.Get();
    const Level* level = LevelSelection::loadedLevel.Get();
    if (!save || !level) {
        engine::log::Warning(std::string("GameLoop: no ") + (save ? "loaded level" : "save manager") +
                             "; the won level is not saved");
        // Leaving here skips the stars as well as the progress record.
        return;
    }
    // The menu shows each level's best stars; they are kept beside the progress record, replays
    // included.
    if (const GameController* controller = GameController::instance.Get())
        LevelStars::Record(level->level, controller->levelScore);
    // A replayed level leaves the record as it is.
    if (save->saveData.lastUnlockedLevel >= level->level) return;
    // With 4 stored, winning level 5 gets here and stores 5, while winning level 3 or 4 has
    // already returned.
    save->saveData.lastUnlockedLevel = level->level;
    save->Save();
}

void GameLoop::OnInterstitialComplete(bool /*didShowInterstitial*/) {
    MatchGUIController* hud = MatchGUIController::instance.Get();
    if (!hud) return;
    // The buttons return whether or not an ad was shown; tied to a shown ad, they would stay
    // locked for a player who got none.
    hud->ToggleGameOverButtons(true);
    if (hud->adLoadingTXT) hud->adLoadingTXT->SetActive(false);
}

void GameLoop::CalculateLevelScore() {
    GameController* controller = GameController::instance.Get();
    if (!controller) return;
    const int max = controller->maxHealth;
    const int h = controller->currentHealth;
    // Full health gives 3 stars, more than half 2, the rest 1. The half is an integer division:
    // with max 10, health 6 to 9 gives 2 stars and 5 gives 1; with max 5 the half is 2, so 3
    // already gives 2 stars.
    if (h == max) {
        controller->levelScore = 3;
    } else if (h < max && h > max / 2) {
        controller->levelScore = 2;
    } else {
        controller->levelScore = 1;
    }
}

void GameLoop::GUI_PauseGame(bool pause) {
    if (GUI_PauseMenu) GUI_PauseMenu->SetActive(pause);
    // Completing a transition writes its end scale, 1 or 3, so it has to happen before the 0 is
    // set below.
    if (pause)
        if (GameController* controller = GameController::instance.Get()) controller->CompleteTimeTransition();
    engine::Engine::Get().GetTime().SetTimeScale(pause ? 0.0f : 1.0f);
}

void GameLoop::GUI_RestartGame() {
    // Time belongs to the engine and not to the scene, so the 0 of a pause or the 3 of
    // time-forward would otherwise last into the load.
    GameController::SetNormalSpeed();
    engine::Scenes& scenes = engine::Engine::Get().GetScenes();
    scenes.Load(scenes.ActiveName());
}

void GameLoop::GUI_ReturnToMainMenu() {
    // GameController restores normal speed in its own start hook, but a scene without a controller
    // has no such reset, so it is done before leaving.
    GameController::SetNormalSpeed();
    engine::Engine::Get().GetScenes().Load(kMainMenuScene);
}

void GameLoop::GUI_ToggleOptionsMenu() {
    if (GUI_Options) GUI_Options->SetActive(!GUI_Options->ActiveSelf());
}

void GameLoop::DestroyAllEnemies() {
    // Enemies already marked dead are passed over, so no second death routine starts for them;
    // tagged objects without EnemyStats are skipped too. The routines are started on this game
    // loop, not on the enemies.
    for (engine::SceneObject* enemy : Owner().GetWorld().FindAllWithTag(EnemyStats::kEnemyTag))
        if (EnemyStats* stats = enemy->GetComponent<EnemyStats>(); stats && !stats->isDead)
            StartRoutine(stats->Die(0, false));
}

}  // namespace game
