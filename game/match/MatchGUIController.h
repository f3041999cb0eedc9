#pragma once
// The match HUD: health, coins, the wave counter and countdowns, the wave buttons, the
// wave-cleared banner and the time-forward button.
//
// This is the part of the HUD that the match flow drives so far; the audio buttons, pause
// screen, build panel, result panels and loading screen come with the HUD's own work.
#include <cstdint>
#include <string>

#include "game/towers/TurretSelectionGUI.h"
#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

namespace game {

class TurretSlot;

class MatchGUIController : public engine::Component {
    ENGINE_COMPONENT(MatchGUIController, engine::Component)
public:
    /// The live HUD (set in the creation hook; empty once it is destroyed).
    static engine::Ref<MatchGUIController> instance;

    engine::Ref<engine::UiText> health;
    engine::Ref<engine::UiText> coins;
    engine::Ref<engine::UiText> waveCounter;                 // wave number or first-wave countdown
    engine::Ref<engine::SceneObject> waveStartButton;        // calls the first wave early
    engine::Ref<engine::SceneObject> waveSkipButton;         // calls a later wave early
    engine::Ref<engine::UiText> waveTimer;                   // countdown on the skip button
    engine::Ref<engine::SceneObject> waveCleared;            // banner with a state machine ("Show")
    engine::Ref<engine::UiButton> timeForwardButton;         // with a state machine ("Active")
    engine::Ref<TurretSelectionGUI> turretSelectionPanel;    // the build panel
    engine::Ref<engine::SceneObject> towerSelectionOptions;  // the selected tower's options panel

    /// `health` shows `value` as decimal text.
    void SetHealth(std::int32_t value);
    /// `coins` shows `value` as decimal text.
    void SetCoins(std::int32_t value);
    /// `waveTimer` shows `time` followed by "s" ("12s").
    void SetSkipButtonTime(std::int32_t time);
    /// Reaction to a cleared wave: the banner while the match goes on, and back to normal speed.
    void OnWaveCleared_Actions();
    /// Plays the spawner's wave-cleared sound at the main camera and shows the banner.
    void ShowWaveCleared();
    /// Switches time-forward and shows the new state on the button.
    void ToggleTimeForward();
    /// Shows the build panel for `slot` (`on`), or hides it and clears its slot.
    void ToggleTowerSelection(bool on, TurretSlot* slot);

    void OnCreate() override;
    void OnStart() override;
    /// A press outside the interface closes the build panel (a tap on a slot reopens it on release).
    void OnFrame() override;

    static void Describe(engine::TypeBuilder<MatchGUIController>& t);

private:
    void SetTimeForwardActive(bool active);
};

}  // namespace game
