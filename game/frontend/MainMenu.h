#pragma once
// The menu scene's own component: starts the analytics SDK on every visit of the menu and opens
// and closes the level-selection panel through its animation triggers.
#include "platform/core/Core.h"

namespace game {

class MainMenu : public engine::Component {
    ENGINE_COMPONENT(MainMenu, engine::Component)
public:
    static constexpr const char* kOpenTrigger = "Open";
    static constexpr const char* kCloseTrigger = "Close";

    /// Carries an animation state machine with the triggers "Open" and "Close".
    engine::Ref<engine::SceneObject> levelSelectionPanel;

    /// Sets the panel's trigger "Open" when `on`, "Close" otherwise.
    void GUI_ToggleLevelSelection(bool on);

    void OnStart() override;

    static void Describe(engine::TypeBuilder<MainMenu>& t);
};

}  // namespace game
