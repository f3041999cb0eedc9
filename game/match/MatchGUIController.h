#pragma once
// The match HUD: health, coins, the wave counter and countdowns, the wave buttons, the
// wave-cleared banner, the time-forward button, the pause screen, the music and sound buttons,
// the victory and defeat panels with their stars and buttons, and the loading screen that
// restarts the level, goes on to the next one or back to the menu.
//
// Load commands (LoadLevel, RestartLevel, LoadNextLevel) are ignored while a load of the HUD is
// running, so a double press moves on one level, not two.
#include <cstdint>
#include <string>
#include <vector>

#include "game/towers/TurretSelectionGUI.h"
#include "platform/core/Core.h"
#include "platform/image/Texture.h"
#include "platform/ui/Ui.h"

namespace game {

class SettingsManager;
class TurretSlot;

class MatchGUIController : public engine::Component {
    ENGINE_COMPONENT(MatchGUIController, engine::Component)
public:
    /// The live HUD (set in the creation hook; empty once it is destroyed).
    static engine::Ref<MatchGUIController> instance;

    engine::Ref<SettingsManager> settingsManager;  // its settings-loaded event updates the audio buttons
    engine::Ref<engine::UiText> health;
    engine::Ref<engine::UiText> coins;
    engine::Ref<engine::UiText> waveCounter;           // wave number or first-wave countdown
    engine::Ref<engine::SceneObject> waveStartButton;  // calls the first wave early
    engine::Ref<engine::SceneObject> waveSkipButton;   // calls a later wave early
    engine::Ref<engine::UiText> waveTimer;             // countdown on the skip button
    engine::Ref<engine::SceneObject> waveCleared;      // banner with a state machine ("Show")
    engine::Ref<engine::SceneObject> pauseScreen;
    engine::Ref<engine::UiImage> musicButton;
    engine::Ref<engine::UiImage> soundButton;
    engine::Ref<engine::Sprite> musicButtonOn;
    engine::Ref<engine::Sprite> musicButtonOff;
    engine::Ref<engine::Sprite> soundButtonOn;
    engine::Ref<engine::Sprite> soundButtonOff;
    engine::Ref<engine::SceneObject> victoryPanel;  // with a state machine ("Close")
    engine::Ref<engine::SceneObject> defeatPanel;
    engine::Ref<engine::UiButton> timeForwardButton;  // with a state machine ("Active")
    engine::Ref<engine::UiButton> victoryRestart;
    engine::Ref<engine::UiButton> victoryQuit;
    engine::Ref<engine::UiButton> defeatRestart;
    engine::Ref<engine::UiButton> defeatQuit;
    engine::Ref<engine::SceneObject> adLoadingTXT;    // shown while the game-over ad is pending
    engine::Ref<engine::UiButton> nextLevel;          // the victory panel's next-level button
    std::vector<engine::Ref<engine::UiImage>> stars;  // first to third
    engine::Ref<engine::SceneObject> loadingScreen;
    engine::Ref<engine::UiImage> progressBar;                // filled image
    float delayAfterLoading = 0;                             // scaled seconds on the full bar
    engine::Ref<TurretSelectionGUI> turretSelectionPanel;    // the build panel
    engine::Ref<engine::SceneObject> towerSelectionOptions;  // the selected tower's options panel

    // Display operations.
    /// `health` shows `value` as decimal text.
    void SetHealth(std::int32_t value);
    /// `coins` shows `value` as decimal text.
    void SetCoins(std::int32_t value);
    /// `waveCounter` shows "WAVE (current/max)".
    void SetWaveCount(std::int32_t current, std::int32_t max);
    void SetWaveText(std::string text);
    void ToggleWaveStartButton(bool on);
    void ToggleSkipButton(bool on);
    /// `waveTimer` shows `time` followed by "s" ("12s").
    void SetSkipButtonTime(std::int32_t time);
    /// Shows the victory panel (hides the defeat panel); on: colours the first levelScore stars
    /// opaque white, off: closes it through its "Close" trigger. Next level unusable on the last level.
    void ToggleVictoryPanel(bool on);
    /// Shows the defeat panel and hides the victory panel, for either value.
    void ToggleDefeatPanel(bool on);
    /// The five result buttons usable or not; next level stays unusable on the last level.
    void ToggleGameOverButtons(bool on);
    /// Reaction to a cleared wave: the banner while the match goes on, and back to normal speed.
    void OnWaveCleared_Actions();
    /// Plays the spawner's wave-cleared sound at the main camera and shows the banner.
    void ShowWaveCleared();
    /// The audio buttons show the saved switches; logs the save record as JSON (warning level).
    void UpdateAudioButtons();

    // Commands bound to buttons.
    /// Switches time-forward and shows the new state on the button.
    void ToggleTimeForward();
    /// Shows the build panel for `slot` (`on`), or hides it and clears its slot.
    void ToggleTowerSelection(bool on, TurretSlot* slot);
    void ToggleMusic();
    void ToggleSound();
    /// Pause (time scale 0) or resume (time scale 1, physics step 0.02 s); the pause screen and
    /// the time-forward button's "Active" follow `on`. Pausing first completes a running
    /// time-forward transition.
    void TogglePauseScreen(bool on);
    /// Loads the named scene behind the loading screen.
    void LoadLevel(std::string levelName);
    /// Reloads the active scene behind the loading screen.
    void RestartLevel();
    /// Moves LevelSelection::loadedLevel on to its next level and reloads the active scene;
    /// nothing on the last level.
    void LoadNextLevel();

    /// True while a load of the HUD runs.
    bool IsLoading() const { return m_loading.IsRunning(); }

    void OnCreate() override;
    void OnStart() override;
    /// A press outside the interface closes the build panel (a tap on a slot reopens it on release).
    void OnFrame() override;

    static void Describe(engine::TypeBuilder<MatchGUIController>& t);

private:
    void SetTimeForwardActive(bool active);
    void StartLoading(const std::string& sceneName);
    engine::Routine LoadAsynchronously(std::string sceneName);

    engine::RoutineHandle m_loading;
};

}  // namespace game
