#pragma once
// The menu scene's own component: starts the analytics SDK on every visit of the menu, opens
// and closes the level-selection panel through its animation triggers, and offers the music
// switch (the menu scene's SettingsManager plays the menu's track and applies the saved switch
// when the menu starts).
#include "platform/core/Core.h"
#include "platform/image/Texture.h"

namespace engine {
class UiImage;
}

namespace game {

class MainMenu : public engine::Component {
    ENGINE_COMPONENT(MainMenu, engine::Component)
public:
    static constexpr const char* kOpenTrigger = "Open";
    static constexpr const char* kCloseTrigger = "Close";

    /// Carries an animation state machine with the triggers "Open" and "Close".
    engine::Ref<engine::SceneObject> levelSelectionPanel;
    engine::Ref<engine::UiImage> musicButton;  // shows the music switch: musicOn or musicOff
    engine::Ref<engine::Sprite> musicOn;
    engine::Ref<engine::Sprite> musicOff;

    /// Sets the panel's trigger "Open" when `on`, "Close" otherwise.
    void GUI_ToggleLevelSelection(bool on);
    /// Flips the saved music switch (saved at once) through the SettingsManager and shows it.
    void GUI_ToggleMusic();
    /// Shows the saved music switch on the music button.
    void UpdateMusicButton();

    void OnStart() override;

    static void Describe(engine::TypeBuilder<MainMenu>& t);
};

}  // namespace game
