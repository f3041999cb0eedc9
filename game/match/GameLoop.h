#pragma once
// The end of a match, once the controller has decided it: the result screen, the score, the
// result's analytics event.
//
// Not yet here (they come with the save data, the ad manager and the HUD's result panels): the
// ad-loading note, the unusable result buttons and the interstitial request 3 seconds after game
// over; the victory and defeat panels with their stars; saving the newly unlocked level; and the
// pause, restart, menu and options commands.
#include "platform/audio/Audio.h"
#include "platform/core/Core.h"

namespace game {

class GameLoop : public engine::Component {
    ENGINE_COMPONENT(GameLoop, engine::Component)
public:
    /// The live game loop (set in the creation hook; empty once it is destroyed).
    static engine::Ref<GameLoop> instance;

    engine::Ref<engine::SceneObject> GUI_Game;      // the in-game interface, shown at start
    engine::Ref<engine::SceneObject> GUI_GameOver;  // shown at game over
    engine::Ref<engine::SceneObject> GUI_PauseMenu;
    engine::Ref<engine::SceneObject> GUI_Options;
    engine::Ref<engine::AudioClip> victorySoundEffect;

    /// Ends the match: hides the HUD's in-game elements, shows the game-over interface; a win
    /// plays the victory sound and is scored. Either result goes to analytics. Called by the
    /// controller, once per match.
    void GameOver(bool isWin);
    /// Stars of the controller's health: 3 at full health, 2 above half, 1 otherwise; stored in
    /// the controller's levelScore.
    static void CalculateLevelScore();
    /// Every enemy (objects tagged "Enemy") dies without reward, its death routine run by this
    /// component; each counts as gone for the win and for wave clearing.
    void DestroyAllEnemies();

    void OnCreate() override;
    void OnStart() override;

    static void Describe(engine::TypeBuilder<GameLoop>& t);
};

}  // namespace game
