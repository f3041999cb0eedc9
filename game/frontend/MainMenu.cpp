/*
 * Serves the menu's commands for the level-selection panel and the music switch. The start hook
 * initializes analytics, applies the saved settings and then sets the music icon. The icon is
 * drawn from the save record, not from the settings manager, so it is refreshed after each toggle.
 */
#include "game/frontend/MainMenu.h"

#include "game/frontend/SaveManager.h"
#include "game/frontend/SettingsManager.h"
#include "platform/anim/Anim.h"
#include "platform/sdk/Sdk.h"
#include "platform/ui/Ui.h"

namespace game {

ENGINE_DEFINE_TYPE(MainMenu)

void MainMenu::Describe(engine::TypeBuilder<MainMenu>& t) {
    t.Field("levelSelectionPanel", &MainMenu::levelSelectionPanel)
        .Field("musicButton", &MainMenu::musicButton)
        .Field("musicOn", &MainMenu::musicOn)
        .Field("musicOff", &MainMenu::musicOff)
        .Operation("GUI_ToggleLevelSelection", &MainMenu::GUI_ToggleLevelSelection)
        .Operation("GUI_ToggleMusic", &MainMenu::GUI_ToggleMusic);
    t.Check([](const MainMenu& menu, engine::CheckReport& report) {
        if (!menu.levelSelectionPanel)
            report.Add("MainMenu.levelSelectionPanel", "the level-selection panel is not set");
        else if (!menu.levelSelectionPanel->GetComponent<engine::AnimationStateMachine>())
            report.Add("MainMenu.levelSelectionPanel",
                       "the panel needs an AnimationStateMachine with the triggers \"Open\" and \"Close\"");
        // The music button is optional; its sprites are required only when it is set.
        if (menu.musicButton && (!menu.musicOn || !menu.musicOff))
            report.Add("MainMenu.musicOn", "the music button needs both sprites");
    });
}

void MainMenu::OnStart() {
    engine::sdk::Analytics().Initialize();
    // Nothing else applies the saved switches in the menu: the match controller does it in a match.
    if (SettingsManager* settings = SettingsManager::instance.Get()) settings->LoadSettings();
    UpdateMusicButton();
}

void MainMenu::GUI_ToggleMusic() {
    if (SettingsManager* settings = SettingsManager::instance.Get()) settings->ToggleMusic();
    // Reads the record after the toggle, so the icon shows the new state.
    UpdateMusicButton();
}

void MainMenu::UpdateMusicButton() {
    const SaveManager* save = SaveManager::instance.Get();
    // Without a save record the button keeps the sprite it has.
    if (!musicButton || !save) return;
    musicButton->SetSprite(save->saveData.musicOn ? musicOn.Get() : musicOff.Get());
}

void MainMenu::GUI_ToggleLevelSelection(bool on) {
    engine::AnimationStateMachine* animator =
        levelSelectionPanel ? levelSelectionPanel->GetComponent<engine::AnimationStateMachine>() : nullptr;
    // A missing panel or state machine makes the command do nothing.
    if (!animator) return;
    // Only a trigger is set; this method does not itself activate or hide the panel.
    animator->SetTrigger(on ? kOpenTrigger : kCloseTrigger);
}

}  // namespace game
