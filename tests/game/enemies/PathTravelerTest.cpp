#include <gtest/gtest.h>

#include "PathWorld.h"

using namespace engine;
using enemies_test::PathWorld;
using game::PathTile;
using game::PathTraveler;

namespace {

constexpr float kTravelStep = 0.02f;

class PathTravelerTest : public ::testing::Test, public PathWorld {
protected:
    /// Three tiles in a row along +z, 4 units apart and touching, the last one the end.
    void Corridor() {
        a = &Tile("A", {0, 0, 0}, {2, 1, 4});
        b = &Tile("B", {0, 0, 4}, {2, 1, 4});
        c = &Tile("C", {0, 0, 8}, {2, 1, 4});
        Link(*a, {b});
        Link(*b, {c});
    }
    /// Aims a traveler at `target` for good, without tiles (the successor is a bare object).
    void Aim(PathTraveler& traveler, Vec3 target, Vec3 successor) {
        SceneObject& next = World().CreateObject("successor");
        next.GetTransform().SetPosition(successor);
        traveler.nextTile = &next;
        traveler.nextPosition = target;
        traveler.lastRemainingDistance = 1e6f;
    }
    Vec3 PositionOf(PathTraveler& t) { return t.GetTransform().Position(); }

    PathTile* a = nullptr;
    PathTile* b = nullptr;
    PathTile* c = nullptr;
};

TEST_F(PathTravelerTest, TravelerOutsideEveryTileMovesOneStepAlongItsForwardAxisThenIdles) {
    PathTraveler& t = Walker("enemy", {0, 0, -10}, 2, 0.1f, Vec3::Right());
    StepPhysics(1);
    EXPECT_NEAR(PositionOf(t).x, 2 * kTravelStep, 1e-5f);
    StepPhysics(20);
    EXPECT_NEAR(PositionOf(t).x, 2 * kTravelStep, 1e-5f);
    EXPECT_NEAR(PositionOf(t).z, -10, 1e-5f);
    EXPECT_TRUE(t.didInitialMove);
    EXPECT_EQ(t.nextTile, nullptr);
}

TEST_F(PathTravelerTest, StartTakesTheBodyAndTheAuthoredSpeed) {
    PathTraveler& t = Walker("enemy", {0, 0, -10}, 3.5f);
    EXPECT_FALSE(t.didInitialMove);
    Step();
    EXPECT_EQ(t.rb.Get(), t.GetComponent<KinematicBody>());
    EXPECT_FLOAT_EQ(t.m_speed, 3.5f);
}

TEST_F(PathTravelerTest, FirstStepAfterEnteringATileAlreadySteersToItsSuccessor) {
    Corridor();
    PathTraveler& t = Walker("enemy", {0, 0, 0});
    StepPhysics(1);  // the sensor enters A at the end of this step
    EXPECT_EQ(t.nextTile.Get(), &b->Owner());
    EXPECT_EQ(t.nextPosition, a->GetTransform().Position());
    StepPhysics(1);  // lastRemainingDistance starts at 0, so any distance counts as growing
    EXPECT_EQ(t.nextPosition, b->GetTransform().Position());
}

TEST_F(PathTravelerTest, EnemyWalksTheCorridorAndSettlesOnTheLastTileCentre) {
    Corridor();
    PathTraveler& t = Walker("enemy", {0, 0, 0}, 2, 0.1f);
    StepPhysics(100);  // 4 units at 2 units per second
    EXPECT_EQ(t.nextTile.Get(), &c->Owner());
    EXPECT_GT(PositionOf(t).z, 3.5f);
    StepPhysics(300);
    // At the end the enemy steps back and forth across the centre, one step either side.
    for (int i = 0; i < 10; ++i) {
        StepPhysics(1);
        EXPECT_NEAR(PositionOf(t).z, 8, 2 * 2 * kTravelStep + 1e-4f);
        EXPECT_NEAR(PositionOf(t).x, 0, 1e-3f);
    }
    EXPECT_EQ(t.nextPosition, c->GetTransform().Position());
}

TEST_F(PathTravelerTest, WalkingSpeedDoesNotDependOnTheRemainingDistance) {
    PathTraveler& t = Walker("enemy", {0, 0, 0}, 2.5f);
    Aim(t, {0, 0, 100}, {0, 0, 200});
    for (int i = 0; i < 5; ++i) {
        const float before = PositionOf(t).z;
        StepPhysics(1);
        EXPECT_NEAR(PositionOf(t).z - before, 2.5f * kTravelStep, 1e-5f);
    }
}

TEST_F(PathTravelerTest, OvershootingTheCentreTurnsToTheSuccessorOnceTheDistanceGrows) {
    // 0.6 units per step against an arrival radius of 0.05: the enemy jumps across the centre.
    PathTraveler& t = Walker("enemy", {0, 0, -0.5f}, 30, 0.05f);
    Aim(t, {0, 0, 0}, {5, 0, 0});
    StepPhysics(1);  // measured 0.5, lands 0.1 beyond the centre
    EXPECT_EQ(t.nextPosition, Vec3(0, 0, 0));
    StepPhysics(1);  // measured 0.1, still shrinking; steps back across it
    EXPECT_EQ(t.nextPosition, Vec3(0, 0, 0));
    StepPhysics(1);  // measured 0.5: growing, so the successor takes over
    EXPECT_EQ(t.nextPosition, Vec3(5, 0, 0));
}

TEST_F(PathTravelerTest, ComingWithinTheArrivalRadiusTurnsToTheSuccessor) {
    PathTraveler& t = Walker("enemy", {0, 0, -0.3f}, 10, 0.25f);
    Aim(t, {0, 0, 0}, {5, 0, 0});
    StepPhysics(1);  // measured 0.3
    EXPECT_EQ(t.nextPosition, Vec3(0, 0, 0));
    StepPhysics(1);  // measured 0.1 < 0.25
    EXPECT_EQ(t.nextPosition, Vec3(5, 0, 0));
}

TEST_F(PathTravelerTest, SetSpeedChangesTheCurrentSpeedAndKeepsTheAuthoredOne) {
    PathTraveler& t = Walker("enemy", {0, 0, 0}, 2);
    Aim(t, {0, 0, 100}, {0, 0, 200});
    StepPhysics(1);
    t.SetSpeed(0.5f);
    EXPECT_FLOAT_EQ(t.speed, 2);
    const float before = PositionOf(t).z;
    StepPhysics(1);
    EXPECT_NEAR(PositionOf(t).z - before, 0.5f * kTravelStep, 1e-5f);
}

TEST_F(PathTravelerTest, SpawnOffsetHeightLiftsEverySteeringTarget) {
    Corridor();
    // The arrival distance is measured to the tile's own centre, so a lifted enemy needs an
    // arrival radius above its lift (authored so).
    PathTraveler& t = Walker("enemy", {0, 0.4f, 0}, 2, 0.5f);
    t.spawnOffset = {3, 0.4f, -2};  // only the vertical component matters for steering
    for (int i = 0; i < 300; ++i) {
        StepPhysics(1);
        ASSERT_NEAR(PositionOf(t).y, 0.4f, 1e-4f) << "step " << i;
    }
    EXPECT_NEAR(PositionOf(t).z, 8, 0.1f);
    EXPECT_EQ(t.nextPosition.y, 0);  // stored targets are the tiles' own centres
}

TEST_F(PathTravelerTest, TurningIsSmoothTowardsWhereTheEnemyIsGoing) {
    PathTraveler& t = Walker("enemy", {0, 0, 0}, 0.001f);
    Aim(t, {100, 0, 0}, {200, 0, 0});
    StepPhysics(1);
    const float firstTurn = Vec3::Angle(t.GetTransform().Forward(), Vec3::Forward());
    // Interpolation factor 0.02 × 7 = 0.14 of the 90° turn.
    EXPECT_GT(firstTurn, 8.0f);
    EXPECT_LT(firstTurn, 18.0f);
    StepPhysics(100);
    EXPECT_LT(Vec3::Angle(t.GetTransform().Forward(), Vec3::Right()), 0.5f);
}

TEST_F(PathTravelerTest, FirstTileWithoutSuccessorsLeavesTheEnemyStanding) {
    Tile("end", {0, 0, 0});
    PathTraveler& t = Walker("enemy", {0, 0, 0}, 2);
    StepPhysics(50);
    EXPECT_EQ(t.nextTile, nullptr);
    EXPECT_NEAR(PositionOf(t).z, 2 * kTravelStep, 1e-5f);  // the one initial step only
}

TEST_F(PathTravelerTest, TimeForwardCoversThreeTimesTheDistanceInTheSameNumberOfSteps) {
    auto walk = [](float timeScale) {
        PathWorld w;
        w.Time().SetTimeScale(timeScale);
        w.Time().SetPhysicsStep(timeScale * kTravelStep);
        PathTraveler& t = w.Walker("enemy", {0, 0, 0}, 2);
        SceneObject& next = w.World().CreateObject("successor");
        t.nextTile = &next;
        t.nextPosition = {0, 0, 1000};
        t.lastRemainingDistance = 1e6f;
        const std::uint64_t steps = w.Time().PhysicsStepCount();
        w.GetEngine().RunFor(1.0f);
        return std::pair{t.GetTransform().Position().z, w.Time().PhysicsStepCount() - steps};
    };
    const auto [normalDistance, normalSteps] = walk(1);
    const auto [forwardDistance, forwardSteps] = walk(3);
    EXPECT_EQ(normalSteps, forwardSteps);
    EXPECT_NEAR(forwardDistance, 3 * normalDistance, 1e-3f);
    EXPECT_NEAR(normalDistance, 2.0f, 0.05f);
}

}  // namespace
