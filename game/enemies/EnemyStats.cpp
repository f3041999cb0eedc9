/*
 * Carries an enemy from its start hook to its removal. Damage only lowers m_Health and updates the
 * bar; the frame hook sees a value of 0 or less and starts Die, which sets isDead so that later
 * frames don't start it again. The end of the match reaches the same routine through the gameEnded
 * listener, without a reward. The health bar is an object outside the enemy's own hierarchy, so
 * Die and DestroyEnemy each have to destroy it explicitly.
 */
#include "game/enemies/EnemyStats.h"

#include "game/enemies/EnemyChecks.h"
#include "game/enemies/GUI_CoinDrop.h"
#include "game/match/GameController.h"
#include "game/match/ShopManager.h"

namespace game {
using namespace engine;

ENGINE_DEFINE_TYPE(EnemyStats)

void EnemyStats::Describe(TypeBuilder<EnemyStats>& t) {
    t.Field("enemyType", &EnemyStats::enemyType)
        .Field("healthGuiPrefab", &EnemyStats::healthGuiPrefab)
        .Field("effectHolder", &EnemyStats::effectHolder)
        .Field("hitParticleEffect", &EnemyStats::hitParticleEffect)
        .Field("dieEffect", &EnemyStats::dieEffect)
        .Field("GUICoinDrop", &EnemyStats::GUICoinDrop)
        .Field("health", &EnemyStats::health)
        .Field("damage", &EnemyStats::damage)
        .Field("healthGuiScale", &EnemyStats::healthGuiScale)
        .Field("healthGuiVerticalOffset", &EnemyStats::healthGuiVerticalOffset)
        .Field("coinReward", &EnemyStats::coinReward)
        .Operation("Damage", &EnemyStats::Damage)
        .Operation("DestroyEnemy", &EnemyStats::DestroyEnemy)
        .Check(&CheckEnemy);
}

void EnemyStats::OnStart() {
    m_AudioSource = GetComponent<EnemySounds>();
    m_Animator = GetComponent<AnimationStateMachine>();
    m_PathTraveler = GetComponent<PathTraveler>();
    m_Health = static_cast<float>(health);

    // Has to come before MakeHealthBar, which parents the bar to this object; Die uses it again
    // for the coin pop-up.
    worldSpaceUI = Owner().GetWorld().Find(kHealthCanvasName);
    MakeHealthBar();

    if (GameController* controller = GameController::instance.Get()) {
        // Tied to this component as owner too, so a removed enemy never receives it.
        m_gameEndedListener =
            controller->gameEnded.AddListener([this] { StartRoutine(Die(0, false)); }, this);
        // Remembered so that Unsubscribe takes the listener off the controller that issued its
        // number, even if GameController::instance has changed by then.
        m_subscribedController = controller;
    }
}

void EnemyStats::MakeHealthBar() {
    const SceneObject* prefab = healthGuiPrefab.Get();
    if (!prefab) {
        log::Error("EnemyStats on '" + Owner().GetName() +
                   "': no health-bar template (healthGuiPrefab); the enemy has no bar");
        return;
    }
    Transform* canvas = nullptr;
    if (SceneObject* ui = worldSpaceUI.Get()) {
        canvas = &ui->GetTransform();
    } else {
        log::Error(std::string("EnemyStats on '") + Owner().GetName() + "': no object named '" +
                   kHealthCanvasName + "' in the scene; the health bar is placed at the scene root");
    }
    World& world = Owner().GetWorld();
    SceneObject& bar =
        world.Clone(*prefab, GetTransform().Position(), prefab->GetTransform().Rotation(), canvas);
    GUI_EnemyHealth* gui = bar.GetComponent<GUI_EnemyHealth>();
    if (!gui) {
        log::Error("EnemyStats on '" + Owner().GetName() + "': the health-bar template '" +
                   prefab->GetName() + "' has no GUI_EnemyHealth on its root; the enemy has no bar");
        // The clone is already in the scene at this point, so giving up means removing it again.
        world.Destroy(bar);
        return;
    }
    GUI_Health = gui;
    // A bar without a target destroys itself in its frame hook, so this must be set before its
    // first frame.
    gui->target = &Owner();
    gui->fillAmount = 1;
    bar.GetTransform().SetLocalScale(Vec3::One() * healthGuiScale);
    gui->verticalOffset = healthGuiVerticalOffset;
}

void EnemyStats::OnFrame() {
    if (m_Health <= 0 && !isDead) StartRoutine(Die(0, true));
}

void EnemyStats::OnDestroy() { Unsubscribe(); }

// Clearing the reference makes a second call find no controller and do nothing.
void EnemyStats::Unsubscribe() {
    if (GameController* controller = m_subscribedController.Get())
        controller->gameEnded.RemoveListener(m_gameEndedListener);
    m_subscribedController = nullptr;
}

void EnemyStats::Damage(float amount) {
    if (EnemySounds* sounds = m_AudioSource.Get()) sounds->PlayHitEffect();
    // With a full health of 100 and 30 left, a hit of 45 gives -15 and a fill of -0.15, and the
    // next frame hook starts Die. A full health of 0 gives an empty bar instead of a division by
    // zero.
    m_Health -= amount;
    // The image clamps the shown fill to [0, 1]; a fill below 0 shows as empty.
    if (GUI_EnemyHealth* bar = GUI_Health.Get())
        bar->fillAmount = health != 0 ? m_Health / static_cast<float>(health) : 0.0f;
    if (const SceneObject* effect = hitParticleEffect.Get()) {
        World& world = Owner().GetWorld();
        // The effect is cloned without a parent, so it stays where the hit landed while the enemy
        // walks on.
        world.Destroy(world.Clone(*effect, GetTransform().Position(), Quat::Identity()), kHitEffectLifetime);
    }
}

Routine EnemyStats::Die(float dieAfterDuration, bool wasKilled) {
    // The routine may run on another component (the goal, the game loop) and outlive this one.
    Ref<EnemyStats> self(this);
    // Set before onMonsterKilled is invoked, so its listeners already see this enemy as dead.
    isDead = true;
    if (GameController* controller = GameController::instance.Get()) controller->onMonsterKilled.Invoke();
    // A listener may have removed this component, and everything below uses its members.
    if (!self) co_return;

    World& world = Owner().GetWorld();
    const Vec3 position = GetTransform().Position();
    if (wasKilled) {
        if (ShopManager* shop = ShopManager::instance.Get()) shop->AddCoins(coinReward);
        if (const SceneObject* popupTemplate = GUICoinDrop.Get()) {
            SceneObject* ui = worldSpaceUI.Get();
            SceneObject& popup =
                world.Clone(*popupTemplate, position, popupTemplate->GetTransform().Rotation(),
                            ui ? &ui->GetTransform() : nullptr);
            if (GUI_CoinDrop* drop = popup.GetComponent<GUI_CoinDrop>()) {
                // The pop-up's start hook computes its starting point and label from these two
                // values, so they must be in place before that hook runs.
                drop->target = position;
                drop->coinValue = coinReward;
            }
        }
    }
    if (const SceneObject* effect = dieEffect.Get()) {
        const SceneObject* holder = effectHolder.Get();
        world.Clone(*effect, holder ? holder->GetTransform().Position() : position, Quat::Identity());
    }
    // Goes at once even when the enemy stays for a longer duration, so a dying enemy shows no bar.
    if (GUI_EnemyHealth* bar = GUI_Health.Get()) world.Destroy(bar->Owner());
    // With any other duration this routine leaves the object in the world, and DestroyEnemy can
    // remove it later.
    if (dieAfterDuration == 0) world.Destroy(Owner());

    co_await WaitSeconds{dieAfterDuration};
    // With a duration of 0 the enemy is gone by now and there is nothing left to do.
    if (!self) co_return;
    // Destroys the traveler component, not the enemy's object, which is still needed for the
    // animation.
    if (PathTraveler* traveler = m_PathTraveler.Get()) world.Destroy(*traveler);
    if (AnimationStateMachine* animator = m_Animator.Get()) animator->SetTrigger("Die");
}

// Bypasses Die altogether: it pays no coins and doesn't invoke onMonsterKilled.
void EnemyStats::DestroyEnemy() {
    World& world = Owner().GetWorld();
    world.Destroy(Owner());
    if (GUI_EnemyHealth* bar = GUI_Health.Get()) world.Destroy(bar->Owner());
}

}  // namespace game
