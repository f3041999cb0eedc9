/*
 * Turns pointer presses into tower selection. In each frame a press outside the interface becomes
 * a ray from the main camera. If the ray meets nothing, all towers are deselected; if it meets
 * something, all are deselected too, then the tower on the hit object, if there is one, is
 * selected and the options panel refreshed through the HUD. With the match over or no main camera
 * a press changes nothing, so the current selection stays.
 */
#include "game/towers/TowerSelector.h"

#include "game/match/GameController.h"
#include "game/match/MatchGUIController.h"
#include "game/towers/PointerPress.h"
#include "game/towers/SelectableTower.h"
#include "game/towers/TowerSelectionOptions.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"

namespace game {

ENGINE_DEFINE_TYPE(TowerSelector)

engine::Ref<TowerSelector> TowerSelector::instance;

void TowerSelector::Describe(engine::TypeBuilder<TowerSelector>& t) {
    t.Operation("DeselectAll", &TowerSelector::DeselectAll);
}

void TowerSelector::OnCreate() { instance = this; }

void TowerSelector::OnFrame() {
    engine::Engine& engine = Owner().GetWorld().GetEngine();
    const std::optional<engine::Vec2> press = PressOutsideInterface(engine);
    if (!press) return;
    if (const GameController* controller = GameController::instance.Get();
        controller && controller->HasMatchEnded())
        return;
    engine::Camera* camera = engine::Camera::Main(Owner().GetWorld());
    if (!camera) return;
    // Trigger volumes (path tiles, the goal, the toll gate) are not things one presses on.
    const auto hit = engine.Module<engine::Physics>().CastRay(
        camera->ScreenPointRay(*press), std::numeric_limits<float>::infinity(), engine::kAllLayers,
        engine::QueryTriggers::Ignore);
    if (!hit) {
        DeselectAll();
        return;
    }
    // The component is looked up on the collider's own object, so a hit on an object without
    // SelectableTower ends as a plain deselection.
    engine::Ref<SelectableTower> tower = hit->collider->Owner().GetComponent<SelectableTower>();
    DeselectAll();
    SelectableTower* selected = tower.Get();
    if (!selected) return;
    // Deselection has already run, so pressing the tower that was selected before selects it
    // again.
    selected->Select();
    if (MatchGUIController* hud = MatchGUIController::instance.Get())
        if (engine::SceneObject* panel = hud->towerSelectionOptions.Get())
            if (auto* options = panel->GetComponent<TowerSelectionOptions>())
                options->UpdateTurretOptionsInfo();
}

void TowerSelector::DeselectAll() {
    for (SelectableTower* tower : Owner().GetWorld().FindAll<SelectableTower>()) tower->Deselect();
}

}  // namespace game
