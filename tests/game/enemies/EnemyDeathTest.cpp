/*
 * Follows an enemy's death from the fatal hit to its removal, with the kill count, the reward and
 * the end of the match it can cause. A hit lowers the health and the next Step runs the death; a
 * lost match kills the living enemies through the controller's gameEnded event. Deaths with a
 * duration are started directly through Die and finished by DestroyEnemy. Effects and animators go
 * on the enemy template, so they must be in place before Spawn. Refs watch the objects because
 * they turn null on removal.
 */
#include <gtest/gtest.h>

#include "EnemyWorld.h"

using namespace engine;
using enemies_test::EnemyWorld;
using game::EnemyStats;
using game::ShopManager;

namespace {

class EnemyDeathTest : public ::testing::Test, public EnemyWorld {
protected:
    // The player starts with 10 health and 5 coins: 10 damage loses the match, and one paid kill
    // brings the coins to 20.
    EnemyDeathTest() { Match(10, 5); }
    ~EnemyDeathTest() override {
        // OnCoinsChange is static and outlives the test. A handler left in it would later write to
        // the journal of a test that has ended.
        if (m_coinsHandler) ShopManager::OnCoinsChange.Remove(m_coinsHandler);
    }
    // Counts the recorded progression events with this status, which shows how often a match was
    // reported as won or lost.
    int ProgressionEvents(ProgressionStatus status) {
        int n = 0;
        for (const auto& r : analytics->Records())
            if (r.kind == RecordingAnalytics::Kind::Progression && r.status == status) ++n;
        return n;
    }
    /// Adds a death-effect template to the enemy template, with an animation controller holding
    /// the trigger "Die" when asked.
    AnimationStateMachine& AddAnimator() {
        // The controller has one state, "Walk", and the trigger, so the animator has something to
        // run before the death.
        auto controller = std::make_unique<AnimationController>();
        AnimationParameter die;
        die.name = "Die";
        die.kind = AnimationParameterKind::Trigger;
        controller->parameters.push_back(die);
        AnimationState idle;
        idle.name = "Walk";
        controller->states.push_back(idle);
        auto& animator = enemyTemplate->AddComponent<AnimationStateMachine>();
        animator.controller = controller.get();
        // The move empties the local pointer, so the animator was given the raw address first. The
        // assets list then keeps the controller alive.
        assets.push_back(std::move(controller));
        return animator;
    }
    // Zero means that no handler was added and there is nothing to remove.
    std::uint64_t m_coinsHandler = 0;
};

// Listeners on both events write down the state of the world at the moment they run. At "killed"
// the coins are still 5; at "coins" they are 5 + 15 = 20, and there is still no pop-up. The enemy
// is alive in both, so listeners can still use it.
TEST_F(EnemyDeathTest, KilledEnemyIsCountedThenPaidThenGetsItsPopUpThenIsRemoved) {
    EnemyStats& enemy = Spawn({2, 0, 3});
    Ref<SceneObject> object(&enemy.Owner());
    Ref<SceneObject> bar(&enemy.GUI_Health->Owner());
    std::vector<std::string> journal;
    auto note = [&](const std::string& what) {
        journal.push_back(what + " coins=" + std::to_string(shop->currentCoins) +
                          " popups=" + std::to_string(PopUps()) + (object ? " alive" : " gone"));
    };
    controller->onMonsterKilled.AddListener([&] { note("killed"); });
    m_coinsHandler = ShopManager::OnCoinsChange.Add([&](std::int32_t) { note("coins"); });

    // Read before the hit, because the enemy is gone when the pop-up's target is compared with it.
    const Vec3 diedAt = enemy.GetTransform().Position();
    enemy.Damage(100);
    Step();
    EXPECT_EQ(journal,
              (std::vector<std::string>{"killed coins=5 popups=0 alive", "coins coins=20 popups=0 alive"}));
    EXPECT_EQ(controller->totalKills, 1);
    EXPECT_FALSE(object);
    EXPECT_FALSE(bar);
    ASSERT_EQ(PopUps(), 1);
    game::GUI_CoinDrop& popup = *World().FindFirst<game::GUI_CoinDrop>();
    EXPECT_EQ(popup.GetTransform().Parent(), &canvas->GetTransform());
    EXPECT_EQ(popup.coinValue, 15);
    EXPECT_LT(Vec3::Distance(popup.target, diedAt), 1e-4f);
}

// The effect appears at the effect holder, 0.8 above the enemy's origin, and not at the origin
// itself. Unlike the hit effect it gets no timed removal, so it is still there after 5 seconds.
TEST_F(EnemyDeathTest, DeathEffectAppearsAtTheEffectHolderAndIsLeftToRemoveItself) {
    SceneObject& fx = EffectTemplate("Explosion");
    enemyTemplate->GetComponent<EnemyStats>()->dieEffect = &fx;
    EnemyStats& enemy = Spawn({-3, 0, 1});
    const Vec3 holder = enemy.effectHolder->GetTransform().Position();
    EXPECT_LT(Vec3::Distance(holder, enemy.GetTransform().Position() + Vec3{0, 0.8f, 0}), 1e-4f);
    enemy.Damage(200);
    Step();
    SceneObject* clone = World().Find("Explosion-clone");
    ASSERT_NE(clone, nullptr);
    EXPECT_LT(Vec3::Distance(clone->GetTransform().Position(), holder), 1e-3f);
    EXPECT_EQ(clone->GetTransform().Rotation(), Quat::Identity());
    EXPECT_EQ(clone->GetTransform().Parent(), nullptr);
    GetEngine().RunFor(5);
    EXPECT_NE(World().Find("Explosion-clone"), nullptr);
}

// The damage equals the player's whole health, so the match is lost within this call. All three
// enemies are marked dead and counted as kills before the next step removes them. The coins stay
// at 5 and no pop-up appears, since these deaths are unpaid.
TEST_F(EnemyDeathTest, LostMatchKillsEveryEnemyWithoutReward) {
    std::vector<Ref<SceneObject>> enemies;
    for (int i = 0; i < 3; ++i) enemies.emplace_back(&Spawn({2.0f * i, 0, 0}).Owner());
    controller->Damage(10);
    EXPECT_EQ(controller->totalKills, 3);
    for (const auto& e : enemies) EXPECT_TRUE(e->GetComponent<EnemyStats>()->isDead);
    Step();
    for (const auto& e : enemies) EXPECT_FALSE(e);
    EXPECT_EQ(shop->currentCoins, 5);
    EXPECT_EQ(PopUps(), 0);
    EXPECT_EQ(Bars(), 0);
    EXPECT_EQ(ProgressionEvents(ProgressionStatus::Fail), 1);
}

// Each spawned enemy adds one listener to gameEnded and must take it away when it is removed. The
// final count of 2 is one kill by damage and one by the lost match; the removed enemy is not
// counted again.
TEST_F(EnemyDeathTest, RemovedEnemyNoLongerHearsTheLostMatch) {
    const std::size_t listeners = controller->gameEnded.ListenerCount();
    EnemyStats& first = Spawn();
    Spawn({3, 0, 0});
    EXPECT_EQ(controller->gameEnded.ListenerCount(), listeners + 2);
    first.Damage(100);
    Step();
    EXPECT_EQ(controller->gameEnded.ListenerCount(), listeners + 1);
    controller->Damage(10);
    EXPECT_EQ(controller->totalKills, 2);
}

// The match is won when the kills reach the total of 2. The listener added before the second death
// sees the match already ended, so the win belongs to that death and not to a later frame. Both
// kills are paid: 5 + 30 = 35.
TEST_F(EnemyDeathTest, LastDeathWinsTheMatchInThatVeryDeath) {
    SetTotalEnemies(2);
    EnemyStats& first = Spawn();
    EnemyStats& second = Spawn({3, 0, 0});
    first.Damage(100);
    Step();
    EXPECT_FALSE(controller->HasMatchEnded());
    second.Damage(100);
    bool endedInTheDeath = false;
    controller->onMonsterKilled.AddListener([&] { endedInTheDeath = controller->HasMatchEnded(); });
    Step();
    EXPECT_TRUE(endedInTheDeath);
    EXPECT_EQ(ProgressionEvents(ProgressionStatus::Complete), 1);
    EXPECT_EQ(shop->currentCoins, 5 + 2 * 15);  // the winning kill is paid too
    EXPECT_EQ(controller->currentHealth, 10);
}

// The late enemy survives the win because winning does not kill those left over. Its death raises
// totalKills to 2, past the total of 1, and must not report a second win or a loss.
TEST_F(EnemyDeathTest, DeathsAfterTheWinDoNotEndTheMatchAgain) {
    SetTotalEnemies(1);
    EnemyStats& first = Spawn();
    EnemyStats& late = Spawn({3, 0, 0});
    first.Damage(100);
    Step();
    ASSERT_TRUE(controller->HasMatchEnded());
    late.Damage(100);
    Step();
    EXPECT_EQ(controller->totalKills, 2);
    EXPECT_EQ(ProgressionEvents(ProgressionStatus::Complete), 1);
    EXPECT_EQ(ProgressionEvents(ProgressionStatus::Fail), 0);
}

/// A death with a duration: the enemy stays, loses its bar at once, stops walking after the
/// wait and plays "Die" when it has an animator; DestroyEnemy then removes it.
void CheckDelayedDeath(EnemyWorld& w, EnemyStats& enemy) {
    Ref<SceneObject> object(&enemy.Owner());
    Ref<game::PathTraveler> traveler(enemy.m_PathTraveler);
    // The routine runs up to its first wait inside this call, so isDead is already true before a
    // frame has passed.
    enemy.StartRoutine(enemy.Die(1, true));
    EXPECT_TRUE(enemy.isDead);
    w.Step();
    EXPECT_TRUE(object);
    EXPECT_EQ(enemy.GUI_Health, nullptr);
    EXPECT_TRUE(traveler);
    // The two runs bracket the wait of 1 second: the traveler still exists shortly before it ends
    // and is gone just after. The enemy itself outlasts the wait and stays until DestroyEnemy is
    // called.
    w.GetEngine().RunFor(0.9f);
    EXPECT_TRUE(traveler);
    w.GetEngine().RunFor(0.12f);
    EXPECT_TRUE(object);
    EXPECT_FALSE(traveler);
    if (AnimationStateMachine* animator = enemy.m_Animator.Get()) {
        EXPECT_TRUE(animator->GetBool("Die"));
    }
    enemy.DestroyEnemy();
    w.Step();
    EXPECT_FALSE(object);
}

TEST_F(EnemyDeathTest, DeathWithADurationStopsTheEnemyAndTriggersItsDieAnimation) {
    AddAnimator();
    CheckDelayedDeath(*this, Spawn());
}

// With no animator on the template, the same death has to run through its wait without touching a
// null animator.
TEST_F(EnemyDeathTest, DeathWithADurationWithoutAnAnimatorSkipsTheTrigger) {
    CheckDelayedDeath(*this, Spawn());
}

// No damage is dealt here. The event at 0.1 seconds calls DestroyEnemy by its name alone, so
// renaming that operation would break clips that refer to it. The bar is a separate object on the
// canvas and has to go with the enemy.
TEST_F(EnemyDeathTest, AnimationEventRemovesTheEnemyAndItsBarByName) {
    auto clip = std::make_unique<AnimationClip>();
    clip->length = 0.5f;
    AnimationEvent destroy;
    destroy.time = 0.1f;
    destroy.operation = "DestroyEnemy";
    clip->events.push_back(destroy);
    AnimationStateMachine& animator = AddAnimator();
    // The clip is added to the controller's first state before the spawn, so the enemy plays it
    // from the start.
    animator.controller->states[0].clip = clip.get();
    assets.push_back(std::move(clip));

    EnemyStats& enemy = Spawn();
    Ref<SceneObject> object(&enemy.Owner());
    Ref<SceneObject> bar(&enemy.GUI_Health->Owner());
    GetEngine().RunFor(0.2f);
    EXPECT_FALSE(object);
    EXPECT_FALSE(bar);
}

}  // namespace
