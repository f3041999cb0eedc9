#pragma once
// An enemy's health, damage, death and reward. Sits on the enemy's root object (tagged "Enemy")
// beside EnemySounds and the PathTraveler; gives the enemy a health bar on the canvas
// "EnemyHealthCanvas" and, when killed, a coin pop-up there.
//
// Death is noticed by the frame hook after the lethal hit, not inside Damage, so hits landing
// in between still count but the reward is paid once. The death routine (Die) counts the enemy
// as gone through GameController.onMonsterKilled for every kind of death: killed, arrived at the
// goal, removed when the match is lost.
#include <cstdint>

#include "game/enemies/EnemySounds.h"
#include "game/enemies/GUI_EnemyHealth.h"
#include "game/enemies/PathTraveler.h"
#include "game/match/EnemySize.h"
#include "platform/anim/Anim.h"
#include "platform/core/Core.h"

namespace game {

class GameController;

class EnemyStats : public engine::Component {
    ENGINE_COMPONENT(EnemyStats, engine::Component)
public:
    EnemySize enemyType = EnemySize::Small;              // turrets prefer their own class
    engine::Ref<engine::SceneObject> healthGuiPrefab;    // health-bar template (root has GUI_EnemyHealth)
    engine::Ref<engine::SceneObject> effectHolder;       // where the death effect is placed
    engine::Ref<engine::SceneObject> hitParticleEffect;  // may be empty; shown at every hit for 3 s
    engine::Ref<engine::SceneObject> dieEffect;          // may be empty; shown at death, removes itself
    engine::Ref<engine::SceneObject> GUICoinDrop;        // coin pop-up template (root has GUI_CoinDrop)
    std::int32_t health = 100;                           // full health
    std::int32_t damage = 1;                             // health the base loses at the goal
    float healthGuiScale = 1;                            // uniform scale of the health bar
    float healthGuiVerticalOffset = 1;                   // height of the bar above the enemy's origin
    std::int32_t coinReward = 0;                         // coins paid when killed

    // Run-time state.
    bool isDead = false;                                    // the death routine has started
    engine::Ref<GUI_EnemyHealth> GUI_Health;                // the health bar, made in the start hook
    float m_Health = 0;                                     // current health; may go below 0
    engine::Ref<engine::AnimationStateMachine> m_Animator;  // may be none
    engine::Ref<PathTraveler> m_PathTraveler;
    engine::Ref<engine::SceneObject> worldSpaceUI;  // the "EnemyHealthCanvas" object
    engine::Ref<EnemySounds> m_AudioSource;

    /// Takes `amount` health (may go below 0): plays the hit sound, updates the bar, shows the
    /// hit effect. Also on an enemy that is already dying.
    void Damage(float amount);
    /// The death routine, run by whichever component starts it (the enemy, the goal, the game
    /// loop). Counts the enemy as gone, pays the reward and shows the pop-up when `wasKilled`,
    /// shows the death effect, removes the bar and, with a duration of 0, the enemy at the end of
    /// the frame. After `dieAfterDuration` scaled seconds it stops the traveler and sets the
    /// animation trigger "Die".
    engine::Routine Die(float dieAfterDuration, bool wasKilled);
    /// Removes the enemy and its health bar; for animation events.
    void DestroyEnemy();

    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

    static void Describe(engine::TypeBuilder<EnemyStats>& t);

    static constexpr const char* kHealthCanvasName = "EnemyHealthCanvas";
    static constexpr const char* kEnemyTag = "Enemy";
    /// Enemies sit on a layer of their own, so that turret queries leave the map out.
    static constexpr int kEnemyLayer = 8;
    static constexpr float kHitEffectLifetime = 3.0f;  // scaled seconds

private:
    void MakeHealthBar();
    void Unsubscribe();

    engine::Ref<GameController> m_subscribedController;
    std::uint64_t m_gameEndedListener = 0;
};

}  // namespace game
