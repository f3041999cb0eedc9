#pragma once
// The end of a match, once the controller has decided it: the result screen with its panel and
// stars, saving a newly unlocked level, the result's analytics event and, 3 seconds of scaled
// time later, the interstitial request whose completion makes the result buttons usable. Also
// the match commands bound to buttons: pause, restart, back to the menu, the options panel and
// removing every enemy.
//
// The 3-second step and the ad's completion callback hold weak references: arriving after the
// match scene is gone, they do nothing. Game over has no guard of its own; the controller calls
// it once per match.
#include <cstdint>

#include "platform/audio/Audio.h"
#include "platform/core/Core.h"

namespace game {

class GameLoop : public engine::Component {
    ENGINE_COMPONENT(GameLoop, engine::Component)
public:
    /// The live game loop (set in the creation hook; empty once it is destroyed).
    static engine::Ref<GameLoop> instance;

    static constexpr float kAdDelaySeconds = 3.0f;  // scaled time from game over to the ad request
    static constexpr const char* kMainMenuScene = "MainMenu";

    engine::Ref<engine::SceneObject> GUI_Game;      // the in-game interface, shown at start
    engine::Ref<engine::SceneObject> GUI_GameOver;  // shown at game over
    engine::Ref<engine::SceneObject> GUI_PauseMenu;
    engine::Ref<engine::SceneObject> GUI_Options;
    engine::Ref<engine::AudioClip> victorySoundEffect;

    /// Ends the match: result buttons unusable, the ad-loading note, the ad request 3 s later,
    /// the HUD's in-game elements hidden, the game-over interface and a result panel shown. A
    /// loss reports the waves that finished spawning; a win plays the victory sound, is scored,
    /// saves a newly unlocked level and reports the health left.
    void GameOver(bool isWin);
    /// Stars of the controller's health: 3 at full health, 2 above half, 1 otherwise; stored in
    /// the controller's levelScore.
    static void CalculateLevelScore();
    /// Shows or hides the pause menu; time scale 0 or 1 (the physics step stays as it is).
    /// Pausing first completes a running time-forward transition.
    void GUI_PauseGame(bool pause);
    /// Time scale 1 and normal physics step, then the active scene again (the same level).
    void GUI_RestartGame();
    /// Time scale 1 and normal physics step, then the menu scene.
    void GUI_ReturnToMainMenu();
    /// Shows the options panel if hidden, hides it if shown.
    void GUI_ToggleOptionsMenu();
    /// Every enemy (objects tagged "Enemy") whose death has not started dies without reward,
    /// its death routine run by this component; each counts as gone once for the win and for
    /// wave clearing.
    void DestroyAllEnemies();

    void OnCreate() override;
    void OnStart() override;

    static void Describe(engine::TypeBuilder<GameLoop>& t);

private:
    /// The ad manager's completion callback: the result buttons usable, the note hidden.
    void OnInterstitialComplete(bool didShowInterstitial);
    void RequestInterstitial();
    void ShowLoss();
    void ShowWin();
    static void SaveUnlockedLevel(std::int32_t level);
};

}  // namespace game
