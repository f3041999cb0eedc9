/*
 * Places enemies of chosen sizes around a turret at the origin, steps physics and compares
 * SelectedEnemy with the enemy expected. Together the tests pin down a choice in two stages: a
 * held target is kept while it is alive and in reach, and only without one does the turret scan
 * again. In a scan the first enemy listed becomes the fallback, and a later one replaces it only
 * if it is strictly closer and of the turret's class. Creation order is therefore part of the
 * setup, and the result is read only after a step.
 */
#include <gtest/gtest.h>

#include "tests/game/towers/TowerWorld.h"

using namespace engine;
using game::EnemySize;
using towers_test::TowerWorld;

namespace {

class TurretTargeting : public ::testing::Test {
protected:
    // The turret's class is Small, which decides what the sizes in the choice cases mean. Zero
    // damage keeps shots from wearing enemies down, so a target is lost only through what a test
    // does to it.
    TurretTargeting() {
        // A projectile that stays where it is created, so that shots do not disturb the choice.
        SceneObject& still = w.World().CreateTemplate("Still");
        still.AddComponent<game::BaseProjectile>();
        turret = &w.Turret("Turret", {0, 0, 0}, &still);
        turret->towerType = EnemySize::Small;
        turret->damage = 0;
    }
    SceneObject* Target() const { return turret->SelectedEnemy(); }

    TowerWorld w;
    game::AttackTurret* turret = nullptr;
};

// One scan with two enemies, the first created before the second. secondWins tells whether the
// later one should displace the fallback.
struct ChoiceCase {
    // Becomes the suffix of the generated test's name, so it has to be unique and made of letters
    // and digits only.
    const char* name;
    EnemySize firstSize;
    Vec3 firstAt;
    EnemySize secondSize;
    Vec3 secondAt;
    bool secondWins;
};

class TurretChoice : public TurretTargeting, public ::testing::WithParamInterface<ChoiceCase> {};

}  // namespace

// Both enemies exist before the only step, so one scan sees them together. Creating the second
// after a step would test the holding of a target instead.
TEST_P(TurretChoice, LaterEnemyWinsOnlyWhenStrictlyCloserAndOfTheTurretsClass) {
    const ChoiceCase& c = GetParam();
    game::EnemyStats& first = w.Enemy("First", c.firstAt, c.firstSize);
    game::EnemyStats& second = w.Enemy("Second", c.secondAt, c.secondSize);
    w.StepPhysics(1);
    EXPECT_EQ(Target(), c.secondWins ? &second.Owner() : &first.Owner());
}

// Starting from a winning case, the others each withhold something the later enemy needs. Another
// class fails at distance 2 against 4, the right class fails at 4 against 2, and an equal 3
// against 3 is not strictly closer. In the last case the Universal fallback at distance 1 stays,
// because the Small enemy is about 2.24 away.
INSTANTIATE_TEST_SUITE_P(
    Cases, TurretChoice,
    ::testing::Values(
        ChoiceCase{"CloserOwnClassReplacesTheFallback",
                   EnemySize::Big,
                   {4, 0, 0},
                   EnemySize::Small,
                   {2, 0, 0},
                   true},
        ChoiceCase{"CloserOtherClassDoesNot", EnemySize::Big, {4, 0, 0}, EnemySize::Medium, {2, 0, 0}, false},
        ChoiceCase{"FartherOwnClassDoesNot", EnemySize::Big, {2, 0, 0}, EnemySize::Small, {4, 0, 0}, false},
        ChoiceCase{"EqualDistanceKeepsTheOneListedFirst",
                   EnemySize::Small,
                   {3, 0, 0},
                   EnemySize::Small,
                   {-3, 0, 0},
                   false},
        ChoiceCase{"FallbackIsTakenWhateverItsClass",
                   EnemySize::Universal,
                   {1, 0, 0},
                   EnemySize::Small,
                   {1, 0, 2},
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TurretTargeting, EqualDistanceTieGoesToTheEnemyTheQueryListsFirst) {
    // Listed in creation order: the one made first wins, wherever it stands.
    game::EnemyStats& west = w.Enemy("West", {-3, 0, 0});
    // Same distance on the opposite side, so only the order of creation separates the two.
    w.Enemy("East", {3, 0, 0});
    w.StepPhysics(1);
    EXPECT_EQ(Target(), &west.Owner());
}

TEST_F(TurretTargeting, HeldTargetStaysWhileItLivesAndStaysInReach) {
    game::EnemyStats& far = w.Enemy("Far", {0, 0, 4}, EnemySize::Big);
    w.StepPhysics(1);
    // Far is of the wrong class for this turret but was alone in the scan, so it is held as the
    // fallback.
    ASSERT_EQ(Target(), &far.Owner());
    // A closer enemy of the turret's own class does not take the target away.
    game::EnemyStats& near = w.Enemy("Near", {0, 0, 1}, EnemySize::Small);
    w.StepPhysics(3);
    EXPECT_EQ(Target(), &far.Owner());
    // Once the held one leaves the sphere, the choice runs again.
    far.Owner().GetTransform().SetPosition({0, 0, 20});
    w.StepPhysics(2);
    EXPECT_EQ(Target(), &near.Owner());
}

TEST_F(TurretTargeting, DeadEnemiesAreDroppedAndNeverPicked) {
    game::EnemyStats& a = w.Enemy("A", {0, 0, 3});
    game::EnemyStats& b = w.Enemy("B", {0, 0, -3});
    w.StepPhysics(1);
    ASSERT_EQ(Target(), &a.Owner());
    // Only the flag changes; the object stays in the world at the same place, so it has to be
    // rejected by its state and not by its absence.
    a.isDead = true;
    w.StepPhysics(1);
    EXPECT_EQ(Target(), &b.Owner());
    b.isDead = true;
    w.StepPhysics(1);
    EXPECT_EQ(Target(), nullptr);
}

TEST_F(TurretTargeting, DestroyedTargetCountsAsEmpty) {
    game::EnemyStats& a = w.Enemy("A", {0, 0, 3});
    w.StepPhysics(1);
    ASSERT_EQ(Target(), &a.Owner());
    // The reference to the enemy must not be used after this; the check below compares with null
    // only.
    w.World().Destroy(a.Owner());
    w.StepPhysics(1);
    EXPECT_EQ(Target(), nullptr);
}

TEST_F(TurretTargeting, ReachIsHalfTheRange) {
    w.Enemy("Outside", {0, 0, 6});
    w.StepPhysics(1);
    EXPECT_EQ(Target(), nullptr);
    // Half of 14 is 7, which takes in the enemy at distance 6 without moving it.
    turret->range = 14;
    w.StepPhysics(1);
    EXPECT_NE(Target(), nullptr);
}

TEST_F(TurretTargeting, CollidersWithoutEnemyStatsAreIgnored) {
    SceneObject& rock = w.World().CreateObject("Rock");
    rock.GetTransform().SetPosition({0, 0, 1});
    rock.AddComponent<SphereCollider>();
    w.Tile("Tile", {0, 0, 2});
    w.StepPhysics(1);
    EXPECT_EQ(Target(), nullptr);
    // An enemy's sensor child carries no EnemyStats of its own either.
    game::EnemyStats& e = w.Enemy("E", {0, 0, 3});
    SceneObject& sensor = w.World().CreateObject("Sensor", &e.Owner().GetTransform());
    sensor.AddComponent<SphereCollider>().SetTrigger(true);
    w.StepPhysics(1);
    EXPECT_EQ(Target(), &e.Owner());
}

// The Big enemy at 4 is the fallback. The Small one at 1 is closer but of another class, so it is
// passed over, and the Universal one at 2 then beats the fallback's 4.
TEST_F(TurretTargeting, UniversalTurretPrefersOnlyUniversalEnemies) {
    turret->towerType = EnemySize::Universal;
    w.Enemy("Fallback", {0, 0, 4}, EnemySize::Big);
    w.Enemy("SmallCloser", {0, 0, 1}, EnemySize::Small);
    game::EnemyStats& universal = w.Enemy("Universal", {0, 0, 2}, EnemySize::Universal);
    w.StepPhysics(1);
    EXPECT_EQ(Target(), &universal.Owner());
}

TEST_F(TurretTargeting, LooksOnlyAtTheEnemiesLayer) {
    // Off the enemies' layer an enemy is out of the turret's query, however close.
    game::EnemyStats& stray = w.Enemy("Stray", {1, 0, 0});
    // Created first and closer, this enemy would win on both order and distance if the layer were
    // not looked at.
    stray.Owner().SetLayer(0);
    game::EnemyStats& onLayer = w.Enemy("OnLayer", {3, 0, 0});
    w.StepPhysics(1);
    EXPECT_EQ(Target(), &onLayer.Owner());
}
