/*
 * Fires straight-flying bolts and checks their start, their path towards a target that stands,
 * moves, dies or is missing, and the trails they leave. A shot begins as a child of the barrel,
 * and its start hook turns it to the target and detaches it. From then on each physics step moves
 * it by speed times step length, as long as hasBeenShot is set. Removal takes effect at the end of
 * a frame, so the tests hold shots in a Ref and step once more before they expect them gone.
 */
#include <gtest/gtest.h>

#include "platform/render/ParticleSystem.h"
#include "tests/game/towers/TowerWorld.h"

using namespace engine;
using towers_test::kStep;
using towers_test::TowerWorld;

namespace {

class ProjectileFlight : public ::testing::Test {
protected:
    ProjectileFlight() {
        hit = &w.Effect("Hit");
        bolt = &w.ProjectileTemplate<game::Projectile>("Bolt", 5, hit);  // 0.1 units per step
    }
    /// A target without a collider: nothing to touch, so the flight itself shows.
    SceneObject& Marker(Vec3 position) {
        SceneObject& m = w.World().CreateObject("Marker");
        m.GetTransform().SetPosition(position);
        return m;
    }

    TowerWorld w;
    SceneObject* hit = nullptr;
    game::Projectile* bolt = nullptr;
};

}  // namespace

TEST_F(ProjectileFlight, StartHookFacesTheTargetAndLeavesTheBarrelKeepingItsWorldPlace) {
    SceneObject& barrel = w.Barrel({0, 1, 0});
    // The barrel points 45 degrees away from the target, so the shot faces along x only if the
    // start hook turns it.
    barrel.GetTransform().SetRotation(Quat::Euler(0, 45, 0));
    SceneObject& target = Marker({3, 1, 0});
    // The last argument leaves hasBeenShot unset, so only the start hook acts and the place can be
    // compared exactly.
    game::BaseProjectile& p = w.Fire(bolt->Owner(), barrel, &target, 10, false);
    ASSERT_EQ(p.GetTransform().Parent(), &barrel.GetTransform());
    w.Step();
    EXPECT_EQ(p.GetTransform().Parent(), nullptr);
    EXPECT_EQ(p.GetTransform().Position(), (Vec3{0, 1, 0}));
    EXPECT_NEAR(Vec3::Angle(p.GetTransform().Forward(), Vec3::Right()), 0.0f, 0.01f);
    // Not shot: it waits where it is; the barrel turning no longer moves it.
    barrel.GetTransform().SetPosition({5, 5, 5});
    w.StepPhysics(5);
    EXPECT_EQ(p.GetTransform().Position(), (Vec3{0, 1, 0}));
}

TEST_F(ProjectileFlight, StraightShotMovesSpeedTimesStepTowardsTheTargetAndLandsExactlyOnIt) {
    // Set on the template before firing, since the shot takes its speed from there.
    bolt->speed = 100;  // 2 units per step
    SceneObject& target = Marker({0, 1, 3});
    game::BaseProjectile& p = w.Fire(bolt->Owner(), w.Barrel({0, 1, 0}), &target);
    w.StepPhysics(1);
    EXPECT_NEAR(p.GetTransform().Position().z, 2.0f, 1e-5f);
    // One unit is left but a step covers two. The move is cut to the distance left; otherwise the
    // bolt would stand at z = 4, beyond the target at 3.
    w.StepPhysics(1);
    EXPECT_EQ(p.GetTransform().Position(), target.GetTransform().Position());
}

TEST_F(ProjectileFlight, StraightShotFollowsAMovingTarget) {
    SceneObject& target = Marker({0, 1, 5});
    game::BaseProjectile& p = w.Fire(bolt->Owner(), w.Barrel({0, 1, 0}), &target);
    w.StepPhysics(10);
    EXPECT_NEAR(p.GetTransform().Position().z, 1.0f, 1e-4f);
    // After ten steps the bolt is at z = 1, and the target now stands at the same z. The way to it
    // runs along x alone, so the whole step of 0.1 must show in x.
    target.GetTransform().SetPosition({5, 1, 1});
    w.StepPhysics(1);
    const Vec3 moved = p.GetTransform().Position() - Vec3{0, 1, 1};
    EXPECT_NEAR(moved.Length(), 5 * kStep, 1e-4f);
    EXPECT_NEAR(moved.x, 5 * kStep, 1e-4f);
    EXPECT_NEAR(Vec3::Angle(p.GetTransform().Forward(), Vec3::Right()), 0.0f, 0.05f);
}

TEST_F(ProjectileFlight, StraightShotHangsWhileItsTargetIsDyingAndVanishesWithoutDamageWhenItIsGone) {
    game::EnemyStats& enemy = w.Enemy("E", {0, 1, 8});
    Ref<SceneObject> shot = &w.Fire(bolt->Owner(), w.Barrel({0, 1, 0}), &enemy.Owner()).Owner();
    w.StepPhysics(10);
    const Vec3 hanging = shot->GetTransform().Position();
    // Only the flag changes and the enemy object stays, so the bolt still has a target but does
    // not move towards it.
    enemy.isDead = true;
    w.StepPhysics(10);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->GetTransform().Position(), hanging);

    w.World().Destroy(enemy.Owner());
    w.StepPhysics(1);  // the enemy goes at the end of this frame
    ASSERT_TRUE(shot);
    w.StepPhysics(1);  // the target reads empty: the projectile goes at the end of this one
    EXPECT_FALSE(shot);
    // Only the destroy hook's effect, where the projectile hung; no damage was dealt.
    std::vector<SceneObject*> effects = w.Named("Hit-clone");
    // A hit would have added an effect of its own, so a single one shows that the bolt went
    // without hitting.
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0]->GetTransform().Position(), hanging);
}

TEST_F(ProjectileFlight, ShotWithoutATargetFromTheStartRemovesItself) {
    Ref<SceneObject> shot = &w.Fire(bolt->Owner(), w.Barrel({0, 1, 0}), nullptr).Owner();
    w.Step();
    EXPECT_FALSE(shot);
}

TEST_F(ProjectileFlight, TrailsAttachAtTheFirstStepAndLingerAfterTheProjectileIsGone) {
    SceneObject& trailTemplate = w.World().CreateTemplate("Trail");
    // The offset and scale are chosen unlike the expected ones, so the checks below prove that
    // attaching overwrites the template's own values.
    trailTemplate.GetTransform().SetLocalPosition({1, 2, 3});
    trailTemplate.GetTransform().SetLocalScale({3, 3, 3});
    trailTemplate.AddComponent<ParticleSystem>().looping = true;
    bolt->trailPrefabs.emplace_back(&trailTemplate);
    // The same template twice must give two separate trails, one for each entry in the list.
    bolt->trailPrefabs.emplace_back(&trailTemplate);
    SceneObject& target = Marker({0, 1, 5});
    game::BaseProjectile& p = w.Fire(bolt->Owner(), w.Barrel({0, 1, 0}), &target);
    Ref<SceneObject> shot = &p.Owner();
    w.StepPhysics(1);
    ASSERT_EQ(p.trails.size(), 2u);
    for (const Ref<SceneObject>& t : p.trails) {
        const Transform& tt = t->GetTransform();
        EXPECT_EQ(tt.Parent(), &p.GetTransform());
        EXPECT_EQ(tt.LocalPosition(), game::BaseProjectile::kTrailOffset);
        EXPECT_EQ(tt.LocalRotation(), Quat::Identity());
        EXPECT_EQ(tt.LocalScale(), Vec3::One());
    }
    w.StepPhysics(3);
    EXPECT_EQ(p.trails.size(), 2u);  // created once
    // Copied because the projectile's own list goes with it; the copied Refs can still be asked
    // afterwards.
    std::vector<Ref<SceneObject>> trails = p.trails;
    p.hasBeenShot = false;  // holds still, so that the trails' place is known
    w.StepPhysics(1);
    const Vec3 where = trails[0]->GetTransform().Position();

    // From here on p must not be used, as the next step removes it.
    w.World().Destroy(p.Owner());
    w.Step();
    ASSERT_FALSE(shot);
    for (const Ref<SceneObject>& t : trails) {
        ASSERT_TRUE(t);
        EXPECT_EQ(t->GetTransform().Parent(), nullptr);
        // The template's particle system loops, so the false here comes from the projectile's
        // removal. Without it the detached trail would go on emitting for good.
        EXPECT_FALSE(t->GetComponent<ParticleSystem>()->looping);
    }
    // Detaching must keep the world place; a trail that kept only its local offset would jump
    // close to the world's origin.
    EXPECT_EQ(trails[0]->GetTransform().Position(), where);
}
