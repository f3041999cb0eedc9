/*
 * Fires bolts that carry an area effect and checks who loses health around the place of the hit
 * and what becomes of the blast effect. The fixture builds one projectile template with the area
 * component on it, and Fire makes each shot from that template, so the settings must be on the
 * template before the shot. One test leaves out the flight and calls the damage method directly.
 */
#include <gtest/gtest.h>

#include "tests/game/towers/TowerWorld.h"

using namespace engine;
using towers_test::TowerWorld;

namespace {

class AreaEffect : public ::testing::Test {
protected:
    AreaEffect() {
        blast = &w.Effect("Blast");
        bolt = &w.ProjectileTemplate<game::Projectile>("Bolt", 10, &w.Effect("Hit"));
        area = &bolt->Owner().AddComponent<game::AreaEffectProjectile>();
        area->damageRadius = 2;
        area->AODDamagePercent = 0.5f;
        area->areaEffectParticle = blast;
    }
    float Health(const game::EnemyStats& e) const { return TowerWorld::HealthOf(e); }

    TowerWorld w;
    SceneObject* blast = nullptr;
    game::Projectile* bolt = nullptr;
    game::AreaEffectProjectile* area = nullptr;
};

}  // namespace

TEST_F(AreaEffect, EveryEnemyInTheSphereTakesTheShareIncludingTheDeadAndTheOneHitDirectly) {
    // The target loses the direct 20 and also the share of 10, so it ends at 70. The two
    // neighbours within 2 units lose only the 10, and the enemy 4 units behind the target loses
    // nothing.
    game::EnemyStats& target = w.Enemy("Target", {0, 1, 5});
    game::EnemyStats& beside = w.Enemy("Beside", {1, 1, 5});
    game::EnemyStats& dead = w.Enemy("Dead", {0, 1, 6});
    dead.isDead = true;
    game::EnemyStats& far = w.Enemy("Far", {0, 1, 9});
    // A Ref reads empty once its object is gone, so the shot can be tested after its hit, when a
    // plain reference would dangle.
    Ref<SceneObject> shot = &w.Fire(bolt->Owner(), w.Barrel({0, 1, 0}), &target.Owner(), 20).Owner();
    w.StepPhysics(30);
    ASSERT_FALSE(shot);
    EXPECT_FLOAT_EQ(Health(target), 100 - 20 * 1.5f);
    EXPECT_FLOAT_EQ(Health(beside), 90.0f);
    EXPECT_FLOAT_EQ(Health(dead), 90.0f);
    EXPECT_FLOAT_EQ(Health(far), 100.0f);
}

TEST_F(AreaEffect, AreaEffectShowsAtTheProjectileAndIsNotRemovedByIt) {
    game::EnemyStats& target = w.Enemy("Target", {0, 1, 2});
    Ref<SceneObject> shot = &w.Fire(bolt->Owner(), w.Barrel({0, 1, 0}), &target.Owner(), 20).Owner();
    Vec3 last;
    for (int i = 0; i < 20 && shot; ++i) {
        // Read before each step, so after the loop it holds the place at the start of the step
        // that hit.
        last = shot->GetTransform().Position();
        w.StepPhysics(1);
    }
    std::vector<SceneObject*> blasts = w.Named("Blast-clone");
    ASSERT_EQ(blasts.size(), 1u);
    // Where the projectile stood in the step of the hit: one step beyond the last one seen.
    EXPECT_NEAR(blasts[0]->GetTransform().Position().z, last.z + 0.2f, 1e-4f);
    EXPECT_EQ(blasts[0]->GetTransform().Rotation(), Quat::Identity());
    Ref<SceneObject> kept = blasts[0];
    w.Step(300);
    EXPECT_TRUE(kept);
}

TEST_F(AreaEffect, GroundHitStillDamagesTheEnemiesAround) {
    w.Tile("Ground", {0, 0, 0}, {2, 0.2f, 2});
    game::EnemyStats& below = w.Enemy("Below", {0, -1, 0});  // under the tile, within 2 units
    Ref<SceneObject> shot = &w.Fire(bolt->Owner(), w.Barrel({0, 2, 0}), &below.Owner(), 20).Owner();
    // Twelve steps of 0.2 units lead 2.4 units down from height 2, enough to meet the tile. A
    // direct hit on the enemy would have left 70 instead of 90.
    w.StepPhysics(12);
    EXPECT_FALSE(shot);
    EXPECT_FLOAT_EQ(Health(below), 90.0f);
}

TEST_F(AreaEffect, DamageInRadiusCountsEnemyCollidersOnly) {
    SceneObject& holder = w.World().CreateObject("Holder");
    auto& bare = holder.AddComponent<game::AreaEffectProjectile>();
    bare.damageRadius = 3;
    bare.AODDamagePercent = 1;
    // The rock lies in the sphere and has a collider but no EnemyStats, so the damage must pass
    // over it. With a share of 1 the enemy takes the full 30.
    SceneObject& rock = w.World().CreateObject("Rock");
    rock.AddComponent<SphereCollider>();
    game::EnemyStats& e = w.Enemy("E", {1, 0, 0});
    w.Step();
    bare.DamageInRadius(30);
    EXPECT_FLOAT_EQ(Health(e), 70.0f);
    EXPECT_EQ(w.Count("Blast-clone"), 0);  // no effect template on this one
}
