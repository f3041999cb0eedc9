#include "game/match/MatchGUIController.h"

#include <string>

#include "game/frontend/AudioFunctions.h"
#include "game/match/GameController.h"
#include "game/match/MatchOrder.h"
#include "game/match/SpawnManager.h"
#include "game/towers/PointerPress.h"
#include "game/towers/TurretSelectionGUI.h"
#include "game/towers/TurretSlot.h"
#include "platform/anim/Anim.h"
#include "platform/render/Camera.h"

namespace game {

ENGINE_DEFINE_TYPE(MatchGUIController)

engine::Ref<MatchGUIController> MatchGUIController::instance;

void MatchGUIController::Describe(engine::TypeBuilder<MatchGUIController>& t) {
    t.Field("health", &MatchGUIController::health)
        .Field("coins", &MatchGUIController::coins)
        .Field("waveCounter", &MatchGUIController::waveCounter)
        .Field("waveStartButton", &MatchGUIController::waveStartButton)
        .Field("waveSkipButton", &MatchGUIController::waveSkipButton)
        .Field("waveTimer", &MatchGUIController::waveTimer)
        .Field("waveCleared", &MatchGUIController::waveCleared)
        .Field("timeForwardButton", &MatchGUIController::timeForwardButton)
        .Field("turretSelectionPanel", &MatchGUIController::turretSelectionPanel)
        .Field("towerSelectionOptions", &MatchGUIController::towerSelectionOptions)
        .Operation("SetHealth", &MatchGUIController::SetHealth)
        .Operation("SetCoins", &MatchGUIController::SetCoins)
        .Operation("SetSkipButtonTime", &MatchGUIController::SetSkipButtonTime)
        .Operation("OnWaveCleared_Actions", &MatchGUIController::OnWaveCleared_Actions)
        .Operation("ShowWaveCleared", &MatchGUIController::ShowWaveCleared)
        .Operation("ToggleTimeForward", &MatchGUIController::ToggleTimeForward)
        .ExecutionOrder(order::kMatchGUIController);
}

void MatchGUIController::OnCreate() { instance = this; }

void MatchGUIController::OnStart() {
    engine::Engine::Get().GetTime().SetTimeScale(1);
    if (SpawnManager* spawner = SpawnManager::instance.Get())
        spawner->onWaveCleared.AddListener([this] { OnWaveCleared_Actions(); }, this);
}

void MatchGUIController::OnFrame() {
    if (PressOutsideInterface(Owner().GetWorld().GetEngine())) ToggleTowerSelection(false, nullptr);
}

void MatchGUIController::ToggleTowerSelection(bool on, TurretSlot* slot) {
    TurretSelectionGUI* panel = turretSelectionPanel.Get();
    if (!panel) return;
    panel->Owner().SetActive(on);
    panel->turretSlot = on ? slot : nullptr;
}

void MatchGUIController::SetHealth(std::int32_t value) {
    if (health) health->SetText(std::to_string(value));
}

void MatchGUIController::SetCoins(std::int32_t value) {
    if (coins) coins->SetText(std::to_string(value));
}

void MatchGUIController::SetSkipButtonTime(std::int32_t time) {
    if (waveTimer) waveTimer->SetText(std::to_string(time) + "s");
}

void MatchGUIController::OnWaveCleared_Actions() {
    GameController* controller = GameController::instance.Get();
    SpawnManager* spawner = SpawnManager::instance.Get();
    // Relies on the controller's kill listener having counted this death already (start order).
    if (controller && spawner && controller->currentHealth > 0 &&
        controller->totalKills < spawner->totalEnemies)
        ShowWaveCleared();
    if (controller) controller->StopTimeForward();
    SetTimeForwardActive(false);
}

void MatchGUIController::ShowWaveCleared() {
    if (SpawnManager* spawner = SpawnManager::instance.Get()) {
        engine::Camera* camera = engine::Camera::Main();
        const engine::Vec3 at = camera ? camera->GetTransform().Position() : engine::Vec3::Zero();
        AudioFunctions::PlayClipAtPosition(spawner->waveClearedSoundEffect.Get(), at);
    }
    if (waveCleared)
        if (auto* animator = waveCleared->GetComponent<engine::AnimationStateMachine>())
            animator->SetTrigger("Show");
}

void MatchGUIController::ToggleTimeForward() {
    GameController* controller = GameController::instance.Get();
    if (!controller) return;
    controller->ToggleTimeFoward();
    SetTimeForwardActive(controller->isTimeForwarded);
}

void MatchGUIController::SetTimeForwardActive(bool active) {
    if (!timeForwardButton) return;
    if (auto* animator = timeForwardButton->GetComponent<engine::AnimationStateMachine>())
        animator->SetBool("Active", active);
}

}  // namespace game
