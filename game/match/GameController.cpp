/*
 * Keeps the base's health and the kill count, and decides from them how the match ends. Damage can
 * lead to Lose, and onMonsterKilled reaches OnKill, which can lead to Win; m_matchEnded lets just
 * the first of them through to GameLoop::GameOver. The time-forward switch is separate: a
 * real-time tween that drives ApplyTimeScale.
 */
#include "game/match/GameController.h"

#include <algorithm>
#include <string>

#include "game/frontend/LevelSelection.h"
#include "game/frontend/SettingsManager.h"
#include "game/match/GameLoop.h"
#include "game/match/MatchGUIController.h"
#include "game/match/MatchOrder.h"
#include "game/match/SpawnManager.h"
#include "platform/sdk/Sdk.h"

namespace game {

ENGINE_DEFINE_TYPE(GameController)

engine::Ref<GameController> GameController::instance;

void GameController::Describe(engine::TypeBuilder<GameController>& t) {
    t.Field("maxHealth", &GameController::maxHealth)
        .Field("onMonsterKilled", &GameController::onMonsterKilled)
        .Field("gameStarted", &GameController::gameStarted)
        .Field("gameEnded", &GameController::gameEnded)
        .Operation("Damage", &GameController::Damage)
        .Operation("ResetHealth", &GameController::ResetHealth)
        .Operation("ToggleTimeFoward", &GameController::ToggleTimeFoward)
        .Operation("StopTimeForward", &GameController::StopTimeForward)
        .ExecutionOrder(order::kGameController);
}

void GameController::OnCreate() { instance = this; }

void GameController::OnStart() {
    // A match never inherits a lengthened step from a time-forward that a reload cut short.
    SetNormalSpeed();
    // Runs before gameStarted, so its listeners already find full health.
    ResetHealth();
    gameStarted.Invoke();
    if (Level* level = LevelSelection::loadedLevel.Get())
        engine::sdk::Analytics().ProgressionEvent(engine::ProgressionStatus::Start,
                                                  std::to_string(level->level));
    // The save manager may have loaded its record in an earlier scene, before this scene's
    // settings manager could listen, so the saved switches are applied here.
    if (SettingsManager* settings = SettingsManager::instance.Get()) settings->LoadSettings();
    onMonsterKilled.AddListener([this] { OnKill(); }, this);
}

void GameController::ResetHealth() {
    currentHealth = maxHealth;
    if (MatchGUIController* hud = MatchGUIController::instance.Get()) hud->SetHealth(currentHealth);
}

void GameController::Damage(std::int32_t amount) {
    // With health 3 and damage 5 the result is 0, not -2.
    currentHealth = std::max(0, currentHealth - amount);
    if (MatchGUIController* hud = MatchGUIController::instance.Get()) hud->SetHealth(currentHealth);
    if (currentHealth <= 0 && !m_matchEnded) Lose();
}

void GameController::OnKill() {
    // Counting goes on after the match has ended, but those kills can no longer win it.
    ++totalKills;
    if (m_matchEnded) return;
    SpawnManager* spawner = SpawnManager::instance.Get();
    // With totalEnemies at 10, the tenth enemy gone wins if health is at least 1. Without a
    // spawner there is no total to reach.
    if (spawner && totalKills >= spawner->totalEnemies && currentHealth > 0) Win();
}

GameLoop* GameController::FindGameLoop() const {
    if (GameLoop* own = GetComponent<GameLoop>()) return own;
    return GameLoop::instance.Get();
}

void GameController::Win() {
    // Set before GameOver, as in Lose, so a death or damage raised while it runs cannot end the
    // match a second time.
    m_matchEnded = true;
    if (GameLoop* loop = FindGameLoop()) {
        loop->GameOver(true);
    } else {
        engine::log::Error(
            "GameController: no GameLoop beside the controller; the won match has no game over");
    }
    // gameEnded stays silent on a win: the enemy whose death won the match still listens to it.
}

void GameController::Lose() {
    m_matchEnded = true;
    if (GameLoop* loop = FindGameLoop()) {
        loop->GameOver(false);
    } else {
        engine::log::Error(
            "GameController: no GameLoop beside the controller; the lost match has no game over");
    }
    gameEnded.Invoke();
}

void GameController::ApplyTimeScale(float scale) {
    engine::Time& time = engine::Engine::Get().GetTime();
    time.SetTimeScale(scale);
    // Scaling the step with time keeps the physics steps per real second constant: at scale 3 a
    // step is 0.06 s of game time, still 50 per real second.
    time.SetPhysicsStep(scale * kNormalPhysicsStep);
}

void GameController::ToggleTimeFoward() {
    // Completing the old transition brings the real scale to the value that isTimeForwarded
    // already names, which is where the new one starts.
    if (sequence.IsRunning()) sequence.Complete();
    const float from = isTimeForwarded ? kForwardTimeScale : 1.0f;
    // Switching on goes from 1 to 3: at progress 0.5 the scale is 2 and the physics step 0.04 s.
    const float to = isTimeForwarded ? 1.0f : kForwardTimeScale;
    // The tween carries a progress from 0 to 1; the controller as its target ends it with the
    // match scene, so a transition never reaches into the next scene.
    sequence = engine::tween::To(
                   *this, [] { return 0.0f; },
                   [from, to](float p) { ApplyTimeScale(from + (to - from) * std::clamp(p, 0.0f, 1.0f)); },
                   1.0f, kTransitionSeconds)
                   .SetRealTime();
    // Flipped as the transition starts, so the flag names its target and not the speed reached.
    isTimeForwarded = !isTimeForwarded;
}

void GameController::CompleteTimeTransition() {
    if (sequence.IsRunning()) sequence.Complete();
}

void GameController::SetNormalSpeed() { ApplyTimeScale(1); }

void GameController::StopTimeForward() {
    // Killed before the scale is set, or the tween's next update would overwrite it.
    if (sequence.IsRunning()) sequence.Kill();
    ApplyTimeScale(1);
    isTimeForwarded = false;
}

}  // namespace game
