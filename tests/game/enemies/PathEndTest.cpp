/*
 * Checks what an enemy entering the goal costs: the match loses health equal to the enemy's
 * damage, the enemy dies without a reward, and a lost match ends once. The fixture starts a match
 * with 10 health and 5 coins and builds a corridor that leads to the goal. Enemies are spawned at
 * its start to walk in, on the goal itself, or far away for direct calls to OnVolumeEnter.
 */
#include <gtest/gtest.h>

#include "EnemyWorld.h"
#include "game/enemies/PathEnd.h"

using namespace engine;
using enemies_test::EnemyWorld;
using game::EnemyStats;
using game::PathTile;

namespace {

class PathEndTest : public ::testing::Test, public EnemyWorld {
protected:
    PathEndTest() {
        // The template's reward is 15, so a wrongly paid kill would show as 20 coins instead of 5.
        Match(10, 5);
        // A → B → C along +z; the goal volume covers the last tile.
        PathTile& a = Tile("A", {0, 0, 0}, {2, 1, 4});
        PathTile& b = Tile("B", {0, 0, 4}, {2, 1, 4});
        PathTile& c = Tile("C", {0, 0, 8}, {2, 1, 4});
        Link(a, {&b});
        Link(b, {&c});
        SceneObject& goal = World().CreateObject("Goal");
        goal.GetTransform().SetPosition({0, 0, 8});
        auto& box = goal.AddComponent<BoxCollider>();
        box.SetSize({2, 2, 1});
        box.SetTrigger(true);
        goalEnd = &goal.AddComponent<game::PathEnd>();
    }
    int ProgressionEvents(ProgressionStatus status) {
        int n = 0;
        for (const auto& r : analytics->Records())
            if (r.kind == RecordingAnalytics::Kind::Progression && r.status == status) ++n;
        return n;
    }

    game::PathEnd* goalEnd = nullptr;
};

TEST_F(PathEndTest, EnemyReachingTheGoalCostsItsDamageAndIsGoneWithoutReward) {
    EnemyStats& enemy = Spawn({0, 0, 0});
    Ref<SceneObject> object(&enemy.Owner());
    int killsWhenGone = -1;
    // The frame limit ends the loop if the enemy never arrives; the assertion after it then fails.
    for (int i = 0; i < 400 && object; ++i) {
        Step();
        // Read in the very frame the enemy vanishes, which shows that the kill has been counted by
        // then.
        if (!object) killsWhenGone = controller->totalKills;
    }
    ASSERT_FALSE(object);
    EXPECT_EQ(killsWhenGone, 1);
    EXPECT_EQ(controller->currentHealth, 8);
    EXPECT_EQ(shop->currentCoins, 5);
    EXPECT_EQ(PopUps(), 0);
    EXPECT_EQ(Bars(), 0);
    EXPECT_FALSE(controller->HasMatchEnded());
}

TEST_F(PathEndTest, SensorsAndOtherCollidersAreIgnored) {
    EnemyStats& enemy = Spawn({0, 0, -30});
    // This is the collider of the enemy's child object. If it counted as an arrival, the enemy
    // could be charged before its body gets there.
    Collider& sensor = *enemy.Owner().GetTransform().GetChild(0)->Owner().GetComponent<Collider>();
    goalEnd->OnVolumeEnter(sensor);
    SceneObject& projectile = World().CreateObject("projectile");
    goalEnd->OnVolumeEnter(projectile.AddComponent<SphereCollider>());
    Step();
    EXPECT_EQ(controller->currentHealth, 10);
    EXPECT_EQ(controller->totalKills, 0);
    EXPECT_FALSE(enemy.isDead);
}

TEST_F(PathEndTest, EnemyTakingTheLastHealthPointLosesTheMatchAndTheOthersDieUnpaid) {
    // Equal to the match's full health, so a single arrival loses it. Set on the template before
    // any enemy is cloned.
    enemyTemplate->GetComponent<EnemyStats>()->damage = 10;
    EnemyStats& arriving = Spawn({0, 0, 0});
    std::vector<Ref<SceneObject>> others;
    // These stand far off the path, so only the lost match can bring about their death.
    for (int i = 0; i < 2; ++i) others.emplace_back(&Spawn({20.0f + 3 * i, 0, -30}).Owner());
    Ref<SceneObject> object(&arriving.Owner());
    for (int i = 0; i < 400 && object; ++i) Step();
    ASSERT_FALSE(object);
    EXPECT_EQ(controller->currentHealth, 0);
    EXPECT_TRUE(controller->HasMatchEnded());
    EXPECT_EQ(ProgressionEvents(ProgressionStatus::Fail), 1);
    EXPECT_EQ(ProgressionEvents(ProgressionStatus::Complete), 0);
    for (const auto& o : others) EXPECT_FALSE(o);
    // Every enemy is counted once by the lost match; the arriving one also by the goal, whose
    // death routine runs even on an enemy that is already dying.
    EXPECT_EQ(controller->totalKills, 4);
    EXPECT_EQ(shop->currentCoins, 5);
    EXPECT_EQ(PopUps(), 0);
}

TEST_F(PathEndTest, TwoEnemiesArrivingInTheLosingStepEndTheMatchOnce) {
    // The first takes the last health point; the second arrives in the same physics step.
    enemyTemplate->GetComponent<EnemyStats>()->damage = 10;
    // Passing false skips the Step inside Spawn. Otherwise the first enemy would have a frame
    // alone on the goal and the two wouldn't arrive together.
    EnemyStats& first = Spawn({0, 0, 8}, false);
    EnemyStats& second = Spawn({0.5f, 0, 8}, false);
    Ref<SceneObject> a(&first.Owner()), b(&second.Owner());
    Step(3);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    // The two damages add up to 20, yet health stops at 0 and doesn't reach -10.
    EXPECT_EQ(controller->currentHealth, 0);
    EXPECT_EQ(ProgressionEvents(ProgressionStatus::Fail), 1);
}

TEST_F(PathEndTest, GoalsDeathRoutineOutlivesTheEnemyItRemoves) {
    EnemyStats& enemy = Spawn({0, 0, -30});
    Ref<SceneObject> object(&enemy.Owner());
    // The enemy stands far from the goal, so this call, made with its body's collider, is the only
    // arrival.
    goalEnd->OnVolumeEnter(*enemy.GetComponent<Collider>());
    Step();
    EXPECT_FALSE(object);
    Step(3);  // the routine, run by the goal, resumes after the enemy is gone and ends quietly
    EXPECT_EQ(controller->totalKills, 1);
    // One charge of 2 and one kill: the resumed routine repeats neither.
    EXPECT_EQ(controller->currentHealth, 8);
}

}  // namespace
