/*
 * Fires projectiles from a template through a small physics world and checks what a contact does:
 * who loses health, whether the shot goes away and how many hit effects appear. The fixture sets
 * up the effect and the template afresh for each test, and a test that needs other settings
 * changes the template before firing, because shots are clones of it. Shots are held through Ref,
 * which tests false once its object is destroyed, so the end of a shot can be checked without
 * touching a dead object.
 */
#include <gtest/gtest.h>

#include "tests/game/towers/TowerWorld.h"

using namespace engine;
using towers_test::TowerWorld;

namespace {

class ProjectileHit : public ::testing::Test {
protected:
    ProjectileHit() {
        hit = &w.Effect("Hit");
        bolt = &w.ProjectileTemplate<game::Projectile>("Bolt", 10, hit);  // 0.2 units per step
    }
    float Health(const game::EnemyStats& e) const { return TowerWorld::HealthOf(e); }

    TowerWorld w;
    SceneObject* hit = nullptr;
    game::Projectile* bolt = nullptr;
};

}  // namespace

TEST_F(ProjectileHit, EnemyContactDealsTheDamageAndLeavesTwoHitEffects) {
    game::EnemyStats& enemy = w.Enemy("E", {0, 1, 4});
    Ref<SceneObject> shot = &w.Fire(bolt->Owner(), w.Barrel({0, 1, 0}), &enemy.Owner(), 25).Owner();
    Vec3 lastSeen;
    // At 0.2 units per step, 40 steps cover 8 units, twice the way to the enemy, so a working shot
    // ends by contact and not by the limit. The position is read before each step because the shot
    // may be gone after it.
    for (int i = 0; i < 40 && shot; ++i) {
        lastSeen = shot->GetTransform().Position();
        w.StepPhysics(1);
    }
    ASSERT_FALSE(shot);
    EXPECT_FLOAT_EQ(Health(enemy), 75.0f);
    std::vector<SceneObject*> effects = w.Named("Hit-clone");
    ASSERT_EQ(effects.size(), 2u);
    // One at the target's last known position, one where the projectile was.
    EXPECT_EQ(effects[0]->GetTransform().Position(), enemy.GetTransform().Position());
    EXPECT_EQ(effects[0]->GetTransform().Rotation(), Quat::Identity());
    EXPECT_LT(Vec3::Distance(effects[1]->GetTransform().Position(), enemy.GetTransform().Position()), 0.6f);
    // The shot still moves in the step that destroys it, so its effect lies beyond the last
    // position the loop could read.
    EXPECT_GT(effects[1]->GetTransform().Position().z, lastSeen.z);
    // Only the first is given a lifetime of 3 seconds.
    Ref<SceneObject> timed = effects[0], kept = effects[1];
    // With steps of 0.02 s, 149 steps are 2.98 s and 151 are 3.02 s, which brackets the 3 seconds
    // without depending on the exact step.
    w.Step(149);
    EXPECT_TRUE(timed);
    w.Step(2);
    EXPECT_FALSE(timed);
    EXPECT_TRUE(kept);
}

TEST_F(ProjectileHit, PathTileStopsTheShotWithoutDirectDamage) {
    w.Tile("Ground", {0, 0, 0}, {2, 0.2f, 2});
    // The target is straight below the tile, so the shot has to cross the tile to reach it.
    game::EnemyStats& below = w.Enemy("Below", {0, -2, 0});
    Ref<SceneObject> shot = &w.Fire(bolt->Owner(), w.Barrel({0, 2, 0}), &below.Owner(), 25).Owner();
    w.StepPhysics(12);  // 1.9 units down to the tile's top in ten steps
    EXPECT_FALSE(shot);
    EXPECT_FLOAT_EQ(Health(below), 100.0f);
    // The tile is 0.2 thick around y 0, so its top is at 0.1. A newest effect below 0.4 shows that
    // the shot came down from 2 before it ended.
    EXPECT_LT(w.Named("Hit-clone").back()->GetTransform().Position().y, 0.4f);
}

TEST_F(ProjectileHit, CollidersThatAreNeitherEnemiesNorTilesArePassedThrough) {
    // The tower at z 2 and the parked projectile at 1.5 both lie on the straight line from the
    // barrel to the enemy at z 4.
    SceneObject& tower = w.World().CreateObject("Tower");
    tower.GetTransform().SetPosition({0, 1, 2});
    tower.AddComponent<BoxCollider>();
    w.Fire(bolt->Owner(), w.Barrel({0, 1, 1.5f}), &tower);  // another projectile, standing still
    w.Named("Bolt-clone").back()->GetComponent<game::BaseProjectile>()->hasBeenShot = false;
    game::EnemyStats& enemy = w.Enemy("E", {0, 1, 4});
    Ref<SceneObject> shot = &w.Fire(bolt->Owner(), w.Barrel({0, 1, 0}), &enemy.Owner(), 25).Owner();
    w.StepPhysics(10);
    ASSERT_TRUE(shot);
    // Ten steps bring the shot to about z 2, past the parked projectile and level with the tower's
    // centre.
    EXPECT_GT(shot->GetTransform().Position().z, 1.9f);
    w.StepPhysics(10);
    EXPECT_FALSE(shot);
    EXPECT_FLOAT_EQ(Health(enemy), 75.0f);
}

TEST_F(ProjectileHit, AnyEnemyTouchedCountsEvenADyingOneThatIsNotTheTarget) {
    game::EnemyStats& target = w.Enemy("Target", {0, 1, 6});
    game::EnemyStats& dying = w.Enemy("Dying", {0, 1, 3});
    // The flag is set by hand while health stays at 100, so damage from the hit still shows as 75.
    dying.isDead = true;
    Ref<SceneObject> shot = &w.Fire(bolt->Owner(), w.Barrel({0, 1, 0}), &target.Owner(), 25).Owner();
    // Twenty steps cover 4 units: past the dying enemy at 3, short of the target at 6. A shot that
    // is gone by then must have ended on the dying one.
    w.StepPhysics(20);
    EXPECT_FALSE(shot);
    EXPECT_FLOAT_EQ(Health(dying), 75.0f);
    EXPECT_FLOAT_EQ(Health(target), 100.0f);
}

TEST_F(ProjectileHit, TwoEnemiesTouchedInOneStepEachRunTheHit) {
    bolt->speed = 500;  // 10 units per step: arrives in one step inside both
    game::EnemyStats& a = w.Enemy("A", {0, 1, 5});
    game::EnemyStats& b = w.Enemy("B", {0.3f, 1, 5});
    Ref<SceneObject> shot = &w.Fire(bolt->Owner(), w.Barrel({0, 1, 0}), &a.Owner(), 25).Owner();
    w.StepPhysics(1);
    EXPECT_FALSE(shot);
    EXPECT_FLOAT_EQ(Health(a), 75.0f);
    EXPECT_FLOAT_EQ(Health(b), 75.0f);
    // Two hits at the last known position, one from the destroy hook.
    EXPECT_EQ(w.Count("Hit-clone"), 3);
}

TEST_F(ProjectileHit, TemplateWithoutHitEffectHitsAndShowsNoEffect) {
    bolt->hitEffectPrefab = nullptr;
    game::EnemyStats& enemy = w.Enemy("E", {0, 1, 2});
    Ref<SceneObject> shot = &w.Fire(bolt->Owner(), w.Barrel({0, 1, 0}), &enemy.Owner(), 25).Owner();
    w.StepPhysics(10);
    EXPECT_FALSE(shot);
    EXPECT_FLOAT_EQ(Health(enemy), 75.0f);
    EXPECT_EQ(w.Count("Hit-clone"), 0);
}

TEST_F(ProjectileHit, TurretShotKillsAnEnemyWithTheTurretsDamage) {
    game::AttackTurret& turret = w.Turret("Turret", {0, 0, 0}, &bolt->Owner());
    turret.damage = 40;
    turret.reloadTime = 0.5f;
    game::EnemyStats& enemy = w.Enemy("E", {0, 1, 4});
    // Watches the object through a Ref, since the plain reference to the enemy can't be used once
    // it is destroyed.
    Ref<SceneObject> alive = &enemy.Owner();
    // 30 steps are 0.6 s. The first shot needs about 20 of them for the 4 units, and the second,
    // fired after the 0.5 s reload, is still in flight, so one hit of 40 has landed.
    w.StepPhysics(30);
    EXPECT_FLOAT_EQ(Health(enemy), 60.0f);
    w.StepPhysics(60);  // two more shots: 60 - 80 < 0, the enemy's frame hook notices
    EXPECT_FALSE(alive);
}
