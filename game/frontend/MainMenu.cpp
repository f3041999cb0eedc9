#include "game/frontend/MainMenu.h"

#include "platform/anim/Anim.h"
#include "platform/sdk/Sdk.h"

namespace game {

ENGINE_DEFINE_TYPE(MainMenu)

void MainMenu::Describe(engine::TypeBuilder<MainMenu>& t) {
    t.Field("levelSelectionPanel", &MainMenu::levelSelectionPanel)
        .Operation("GUI_ToggleLevelSelection", &MainMenu::GUI_ToggleLevelSelection);
    t.Check([](const MainMenu& menu, engine::CheckReport& report) {
        if (!menu.levelSelectionPanel)
            report.Add("MainMenu.levelSelectionPanel", "the level-selection panel is not set");
        else if (!menu.levelSelectionPanel->GetComponent<engine::AnimationStateMachine>())
            report.Add("MainMenu.levelSelectionPanel",
                       "the panel needs an AnimationStateMachine with the triggers \"Open\" and \"Close\"");
    });
}

void MainMenu::OnStart() { engine::sdk::Analytics().Initialize(); }

void MainMenu::GUI_ToggleLevelSelection(bool on) {
    engine::AnimationStateMachine* animator =
        levelSelectionPanel ? levelSelectionPanel->GetComponent<engine::AnimationStateMachine>() : nullptr;
    if (!animator) return;
    animator->SetTrigger(on ? kOpenTrigger : kCloseTrigger);
}

}  // namespace game
