/*
 * Builds a turret with a yaw joint and a pitch joint nested inside it, places enemies at chosen
 * points and checks the joint rotations after a number of physics steps. Where the full turn is
 * wanted at once, rotationSpeed is set to 1 / kStep, so speed times step is 1. Joint settings have
 * to be in place before StepPhysics, as that call is what moves the joints. The last test follows
 * the rotation through to firing by counting projectile clones.
 */
#include <gtest/gtest.h>

#include "tests/game/towers/TowerWorld.h"

using namespace engine;
using towers_test::kStep;
using towers_test::TowerWorld;

namespace {

class TurretRotation : public ::testing::Test {
protected:
    // The pitch joint is a child of the head, so its world rotation includes the head's yaw.
    // Raising the head to height 1 makes a ground-level target lie below the joints.
    TurretRotation() {
        SceneObject& still = w.World().CreateTemplate("Still");
        still.AddComponent<game::BaseProjectile>();
        turret = &w.Turret("Turret", {0, 0, 0}, &still, 1, true);
        head = &turret->rotatingJointHorizontal->GetTransform();
        head->SetLocalPosition({0, 1, 0});
        SceneObject& pitch = w.World().CreateObject("Pitch", head);
        turret->rotatingJointVertical = &pitch;
        vertical = &pitch.GetTransform();
    }
    static float AngleBetween(Quat a, Quat b) { return Quat::Angle(a, b); }

    TowerWorld w;
    game::AttackTurret* turret = nullptr;
    Transform* head = nullptr;
    Transform* vertical = nullptr;
};

}  // namespace

// The target is also 1 below the joint, about 14 degrees down at distance 4. A joint that took the
// full look rotation would lose its own pitch of 10 and fail here.
TEST_F(TurretRotation, HorizontalJointTakesTheYawTowardsTheTargetAndKeepsItsPitchAndRoll) {
    head->SetLocalRotation(Quat::Euler(10, 0, 5));
    turret->rotationSpeed = 1 / kStep;  // the whole gap in one step
    w.Enemy("Right", {4, 0, 0});
    w.StepPhysics(1);
    EXPECT_NEAR(AngleBetween(head->Rotation(), Quat::Euler(10, 90, 5)), 0.0f, 0.05f);
}

TEST_F(TurretRotation, EachStepClosesRotationSpeedTimesTheStepOfTheGap) {
    turret->rotationSpeed = 10;  // 0.2 of the remaining gap per step
    // At the joint's own height the look direction is level, so the goal is pure yaw.
    w.Enemy("Right", {4, 1, 0});
    const Quat goal = Quat::Euler(0, 90, 0);
    Quat expected = head->Rotation();
    for (int i = 0; i < 3; ++i) {
        w.StepPhysics(1);
        // Lerps from the previous result, not from the start, so the steps shrink: after three of
        // them about 0.8 * 0.8 * 0.8, or half, of the gap is left.
        expected = Quat::Lerp(expected, goal, 10 * kStep);
        EXPECT_NEAR(AngleBetween(head->Rotation(), expected), 0.0f, 0.05f) << "step " << i + 1;
    }
}

TEST_F(TurretRotation, VerticalJointAimsAboveTheLineToTheTargetByTheOffset) {
    turret->rotationSpeed = 1 / kStep;
    turret->rotateVertically = true;
    turret->verticalRotationOffset = 15;
    w.Enemy("Ahead", {0, 0, 4});  // below the head (at height 1): look pitch is positive
    w.StepPhysics(1);
    // About 14.04 degrees down; less the offset of 15 that leaves -0.96, just above level.
    const float lookPitch = std::atan2(1.0f, 4.0f) * math::kRad2Deg;
    EXPECT_NEAR(AngleBetween(vertical->Rotation(), Quat::Euler(lookPitch - 15, 0, 0)), 0.0f, 0.05f);
    // The barrels point above the target.
    EXPECT_GT(vertical->Forward().y, 0.0f);
}

// Distance 3 gives 30. From the joint, 1 higher, it would be about 3.16 and give 31.6, far outside
// the tolerance.
TEST_F(TurretRotation, AutomaticOffsetIsTenTimesTheTargetDistanceAndIsStored) {
    turret->rotateVertically = true;
    turret->autoVerticalRotationOffset = true;
    w.Enemy("Ahead", {0, 0, 3});
    w.StepPhysics(1);
    // Measured from the turret object, not from the joint.
    EXPECT_NEAR(turret->verticalRotationOffset, 30.0f, 1e-4f);
}

TEST_F(TurretRotation, WithoutTheVerticalSwitchTheVerticalJointStaysPut) {
    turret->rotationSpeed = 1 / kStep;
    turret->verticalRotationOffset = 15;
    w.Enemy("Ahead", {0, 0, 4});
    w.StepPhysics(2);
    // The local rotation is compared because the world rotation would also follow the head.
    EXPECT_EQ(vertical->LocalRotation(), Quat::Identity());
}

TEST_F(TurretRotation, FacingTestCountsThePitchTheHorizontalJointKeeps) {
    // A second template gives these clones a name of their own to count.
    SceneObject& still = w.World().CreateTemplate("Still2");
    still.AddComponent<game::BaseProjectile>();
    turret->bulletPrefab = &still;
    turret->rotationSpeed = 1 / kStep;
    turret->angleTolerance = 20;
    // Straight ahead but 45 degrees below the joint: the yaw is right, the pitch is not.
    w.Enemy("Below", {0, -3, 4});
    w.StepPhysics(3);
    EXPECT_EQ(w.Count("Still2-clone"), 0);
    // The pitch error of 45 now fits within the tolerance, and one step brings one shot.
    turret->angleTolerance = 50;
    w.StepPhysics(1);
    EXPECT_EQ(w.Count("Still2-clone"), 1);
}
