/*
 * Checks how an enemy starts out and what a hit does to its health, bar, sound and effect. Spawn
 * makes an enemy from the shared template, so a test that needs a clip or an effect sets it on the
 * template first. Damage changes health and bar at once, but death is noticed in a later frame, so
 * the tests call Step before they look at removal or rewards. Coins and kills are read from the
 * match that the fixture starts.
 */
#include <gtest/gtest.h>

#include "EnemyWorld.h"

using namespace engine;
using enemies_test::EnemyWorld;
using game::EnemyStats;
using game::GUI_EnemyHealth;

namespace {

class EnemyDamageTest : public ::testing::Test, public EnemyWorld {
protected:
    // The match starts with 0 coins, so a balance of 15 after a kill is exactly one reward.
    EnemyDamageTest() { Match(10, 0); }
};

// One spawn has to leave the enemy fully wired: its canvas, sound and path components are found,
// and a bar at half scale hangs on the canvas 1.5 units above it. The animator stays null because
// the template has none.
TEST_F(EnemyDamageTest, StartGivesTheEnemyFullHealthAndABarOnTheCanvas) {
    EnemyStats& enemy = Spawn({3, 0, 1});
    EXPECT_FLOAT_EQ(enemy.m_Health, 100);
    EXPECT_EQ(enemy.worldSpaceUI.Get(), canvas);
    EXPECT_EQ(enemy.m_AudioSource.Get(), enemy.GetComponent<game::EnemySounds>());
    EXPECT_EQ(enemy.m_PathTraveler.Get(), enemy.GetComponent<game::PathTraveler>());
    EXPECT_EQ(enemy.m_Animator, nullptr);

    GUI_EnemyHealth* bar = enemy.GUI_Health.Get();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetTransform().Parent(), &canvas->GetTransform());
    EXPECT_EQ(bar->target.Get(), &enemy.Owner());
    EXPECT_FLOAT_EQ(bar->fillAmount, 1);
    EXPECT_FLOAT_EQ(bar->verticalOffset, 1.5f);
    EXPECT_EQ(bar->GetTransform().LocalScale(), Vec3(0.5f, 0.5f, 0.5f));
    EXPECT_NEAR(bar->GetTransform().Position().y, enemy.GetTransform().Position().y + 1.5f, 1e-4f);
}

// One hit on a fresh enemy with 100 health, with the health and bar fill it leaves and whether the
// next step removes the enemy.
struct DamageCase {
    float amount;
    float health;
    float fill;
    bool dies;
};

// Neither health nor fill is clamped: 130 damage leaves -30 health and a fill of -30 / 100 = -0.3.
// Exactly 0 already counts as dead, while 0.5 survives.
TEST_F(EnemyDamageTest, DamageTakesHealthAndSetsTheBarFillDownToZeroAndBelow) {
    for (DamageCase c : {DamageCase{30, 70, 0.7f, false}, DamageCase{99.5f, 0.5f, 0.005f, false},
                         DamageCase{100, 0, 0, true}, DamageCase{130, -30, -0.3f, true}}) {
        SCOPED_TRACE("damage " + std::to_string(c.amount));
        EnemyStats& enemy = Spawn();
        // Step may destroy the enemy, after which the plain reference is no longer valid. The Ref
        // turns null instead, so it can be tested afterwards.
        Ref<SceneObject> object(&enemy.Owner());
        enemy.Damage(c.amount);
        EXPECT_FLOAT_EQ(enemy.m_Health, c.health);
        EXPECT_NEAR(enemy.GUI_Health->fillAmount, c.fill, 1e-6f);
        EXPECT_FALSE(enemy.isDead);  // death is noticed by the next frame hook, not by Damage
        Step();
        EXPECT_EQ(object == nullptr, c.dies);
        if (object) World().Destroy(*object);
        Step();
    }
}

// Both hits land in the same frame and are both subtracted: 100 - 150 - 10 = -60. The death is
// handled once in the next step, and three more steps pay and count nothing further.
TEST_F(EnemyDamageTest, HitsLandingBeforeTheDeathIsNoticedCountButTheRewardIsPaidOnce) {
    EnemyStats& enemy = Spawn();
    enemy.Damage(150);
    enemy.Damage(10);
    EXPECT_FLOAT_EQ(enemy.m_Health, -60);
    Step();
    EXPECT_EQ(shop->currentCoins, 15);
    EXPECT_EQ(controller->totalKills, 1);
    EXPECT_EQ(PopUps(), 1);
    Step(3);
    EXPECT_EQ(shop->currentCoins, 15);
    EXPECT_EQ(controller->totalKills, 1);
}

// A source without a clip never starts, so the template gets one before the spawn. The long death
// keeps the enemy in the world while it is hit again: 100 - 40 = 60.
TEST_F(EnemyDamageTest, DyingEnemyStillTakesHitsAndPlaysTheHitSound) {
    auto clip = AudioClip::Create("hit", 8000, 1, std::vector<float>(800, 0.1f));
    enemyTemplate->GetComponent<AudioSource>()->clip = clip.get();
    EnemyStats& enemy = Spawn();
    enemy.StartRoutine(enemy.Die(5, true));  // stays in place while it dies
    Step();
    ASSERT_TRUE(enemy.isDead);
    AudioSource& hit = *enemy.GetComponent<AudioSource>();
    // Stopping the source first proves that the sound heard below comes from this hit.
    hit.Stop();
    enemy.Damage(40);
    EXPECT_FLOAT_EQ(enemy.m_Health, 60);
    EXPECT_TRUE(hit.IsPlaying());
    Step();
    EXPECT_EQ(shop->currentCoins, 15);  // its routine was already running: no second reward
}

// The effect is a free object without a parent, so it does not move with the enemy. The two runs
// bracket its life: it is there after 2.9 seconds and gone after 3.1.
TEST_F(EnemyDamageTest, HitEffectIsShownAtTheEnemyWithoutRotationAndRemovedThreeSecondsLater) {
    SceneObject& spark = EffectTemplate("Spark");
    enemyTemplate->GetComponent<EnemyStats>()->hitParticleEffect = &spark;
    EnemyStats& enemy = Spawn({4, 0, 2});
    enemy.Damage(1);
    SceneObject* clone = World().Find("Spark-clone");
    ASSERT_NE(clone, nullptr);
    Ref<SceneObject> effect(clone);
    EXPECT_EQ(clone->GetTransform().Parent(), nullptr);
    EXPECT_LT(Vec3::Distance(clone->GetTransform().Position(), enemy.GetTransform().Position()), 1e-4f);
    EXPECT_EQ(clone->GetTransform().Rotation(), Quat::Identity());
    GetEngine().RunFor(2.9f);
    EXPECT_TRUE(effect);
    GetEngine().RunFor(0.2f);
    EXPECT_FALSE(effect);
}

// The object count of the whole world is compared, so a stray empty effect object would show up
// too.
TEST_F(EnemyDamageTest, DamageWithoutAHitEffectCreatesNothing) {
    EnemyStats& enemy = Spawn();
    const std::size_t before = World().ObjectCount();
    enemy.Damage(1);
    EXPECT_EQ(World().ObjectCount(), before);
}

// Damage must be registered as an operation that takes a float, so that it can be found and called
// by its name. A call with 25 leaves 75 health.
TEST_F(EnemyDamageTest, DamageCanBeCalledByName) {
    EnemyStats& enemy = Spawn();
    const OperationInfo* op = EnemyStats::StaticType().FindOperation("Damage");
    ASSERT_NE(op, nullptr);
    Argument a;
    a.kind = ArgumentKind::Float;
    a.floatValue = 25;
    op->call(enemy, a);
    EXPECT_FLOAT_EQ(enemy.m_Health, 75);
}

}  // namespace
