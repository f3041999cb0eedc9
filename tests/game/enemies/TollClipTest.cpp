/*
 * Tests drive a gate whose IsOpen boolean follows the enemies inside its trigger box. The fixture
 * puts the box, the state machine and the component under test on one object at the origin. Each
 * test then places or moves other objects by setting positions and runs a counted number of
 * physics steps before it reads the boolean, because enter, stay and exit arrive in different
 * steps.
 */
#include <gtest/gtest.h>

#include "PathWorld.h"
#include "game/enemies/TollClip.h"

using namespace engine;
using enemies_test::PathWorld;
using game::PathTraveler;
using game::TollClip;

namespace {

class TollClipTest : public ::testing::Test, public PathWorld {
protected:
    TollClipTest() {
        SceneObject& gate = World().CreateObject("Gate");
        gate.GetTransform().SetPosition({0, 0, 0});
        auto& box = gate.AddComponent<BoxCollider>();
        // Centred on the gate, the box reaches from -1 to 1 on each axis: enemies at z = -0.5 and
        // 0.5 are both inside, those at -5 or 5 are well clear.
        box.SetSize({2, 2, 2});
        box.SetTrigger(true);
        animator = &gate.AddComponent<AnimationStateMachine>();
        animator->controller = &BoolController("IsOpen");
        toll = &gate.AddComponent<TollClip>();
    }
    /// An enemy that stands still where it is put.
    PathTraveler& Standing(const std::string& name, Vec3 position) {
        PathTraveler& t = Walker(name, position, 0);
        return t;
    }
    bool IsOpen() { return animator->GetBool("IsOpen"); }

    AnimationStateMachine* animator = nullptr;
    TollClip* toll = nullptr;
};

TEST_F(TollClipTest, OpenAndCloseSetTheGateBoolean) {
    Step();
    // Nobody hands over the animator: after one frame the component must hold the state machine of
    // its own object.
    EXPECT_EQ(toll->m_Animator.Get(), animator);
    toll->OpenToll();
    EXPECT_TRUE(IsOpen());
    toll->CloseToll();
    EXPECT_FALSE(IsOpen());
}

TEST_F(TollClipTest, GateIsOpenWhileAnEnemyStaysAndClosesWhenItLeaves) {
    PathTraveler& enemy = Standing("enemy", {0, 0, -5});
    StepPhysics(2);
    EXPECT_FALSE(IsOpen());
    enemy.GetTransform().SetPosition({0, 0, 0});
    StepPhysics(1);  // enters: no stay yet
    StepPhysics(1);
    EXPECT_TRUE(IsOpen());
    enemy.GetTransform().SetPosition({0, 0, 5});
    StepPhysics(1);
    EXPECT_FALSE(IsOpen());
}

TEST_F(TollClipTest, WhenOneOfTwoEnemiesLeavesTheOtherReopensTheGateInTheNextStep) {
    PathTraveler& first = Standing("first", {0, 0, -0.5f});
    Standing("second", {0, 0, 0.5f});
    StepPhysics(3);
    EXPECT_TRUE(IsOpen());
    first.GetTransform().SetPosition({0, 0, -5});
    StepPhysics(1);  // stays come before exits: the leaver's exit closes it last
    EXPECT_FALSE(IsOpen());
    StepPhysics(1);
    EXPECT_TRUE(IsOpen());
}

TEST_F(TollClipTest, CollidersWithoutATravelerDoNotMoveTheGate) {
    SceneObject& sensorOnly = World().CreateObject("projectile");
    sensorOnly.GetTransform().SetPosition({0, 0, 0});
    sensorOnly.AddComponent<SphereCollider>().SetTrigger(true);
    StepPhysics(3);
    EXPECT_FALSE(IsOpen());
    // Opened by hand first, so that an exit which wrongly closed the gate would show.
    toll->OpenToll();
    sensorOnly.GetTransform().SetPosition({0, 0, 9});
    StepPhysics(2);
    EXPECT_TRUE(IsOpen());
}

}  // namespace
