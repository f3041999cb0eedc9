#pragma once
// The match controller: the base's health, the count of enemies gone, the match's start, the
// decision that the match is won or lost, and the time-forward (triple speed) switch.
//
// A match ends once: after a win or a loss neither further deaths nor further damage run game
// over again (a second enemy arriving at the goal in the step that took the last health point,
// a death counted after the win). Health never goes below 0.
#include <cstdint>

#include "platform/core/Core.h"
#include "platform/tween/Tween.h"

namespace game {

class GameLoop;

class GameController : public engine::Component {
    ENGINE_COMPONENT(GameController, engine::Component)
public:
    static constexpr float kNormalPhysicsStep = 0.02f;  // seconds per physics step at time scale 1
    static constexpr float kForwardTimeScale = 3.0f;
    static constexpr float kTransitionSeconds = 0.5f;  // real time of a time-forward transition

    /// The live controller (set in the creation hook; empty once it is destroyed).
    static engine::Ref<GameController> instance;

    std::int32_t maxHealth = 0;      // authored: the base's full health
    std::int32_t totalKills = 0;     // enemies gone so far: killed, arrived or removed at a loss
    std::int32_t currentHealth = 0;  // never below 0
    engine::Tween sequence;          // the time-scale transition last started
    bool isTimeForwarded = false;
    engine::Event onMonsterKilled;  // raised once for every enemy death
    engine::Event gameStarted;      // raised in the start hook
    engine::Event gameEnded;        // raised after a lost match's game over has run
    std::int32_t levelScore = 0;    // stars of a won match (1 to 3), set by GameLoop

    /// Takes `amount` health off the base (the goal calls it with the arriving enemy's damage);
    /// reaching 0 loses the match.
    void Damage(std::int32_t amount);
    /// Full health, shown on the HUD.
    void ResetHealth();
    /// Switches time-forward on or off over kTransitionSeconds of real time; a transition still
    /// running is first completed.
    void ToggleTimeFoward();
    /// Back to normal speed at once; a running transition is dropped.
    void StopTimeForward();
    /// A running time-forward transition jumps to its end values (pausing does this first, so
    /// the real-time transition cannot lift the time scale out of a pause).
    void CompleteTimeTransition();
    /// Time scale 1 and the normal physics step, at once; the switch is left as it is.
    static void SetNormalSpeed();

    /// True once game over has run (won or lost).
    bool HasMatchEnded() const { return m_matchEnded; }

    void OnCreate() override;
    void OnStart() override;

    static void Describe(engine::TypeBuilder<GameController>& t);

private:
    void OnKill();
    void Lose();
    void Win();
    GameLoop* FindGameLoop() const;
    static void ApplyTimeScale(float scale);

    bool m_matchEnded = false;
};

}  // namespace game
