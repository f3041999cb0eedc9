/*
 * Checks that a health bar follows its target, faces the camera, eases its fill and removes itself
 * once the target is gone. Bar pairs a clone with a bare target object, so these behaviours are
 * tested without an enemy; the last test uses a spawned enemy in a running match. The first Step
 * after a bar is made runs its start, which shows the fill directly, and later Steps ease it.
 */
#include <gtest/gtest.h>

#include "EnemyWorld.h"

using namespace engine;
using enemies_test::EnemyWorld;
using game::GUI_EnemyHealth;

namespace {

class GUI_EnemyHealthTest : public ::testing::Test, public EnemyWorld {
protected:
    /// A bar cloned from the template under the canvas, following a bare target object.
    GUI_EnemyHealth& Bar(Vec3 targetPosition, float verticalOffset = 1) {
        // The member holds just the latest target; a second call leaves the earlier one in the
        // world, still followed by its own bar.
        target = &World().CreateObject("target");
        target->GetTransform().SetPosition(targetPosition);
        SceneObject& bar =
            World().Clone(*healthBarTemplate, ClonePlacement{{}, {}, &canvas->GetTransform(), false});
        GUI_EnemyHealth& gui = *bar.GetComponent<GUI_EnemyHealth>();
        gui.target = target;
        gui.verticalOffset = verticalOffset;
        return gui;
    }
    Vec3 CameraPosition() { return camera->GetTransform().Position(); }

    SceneObject* target = nullptr;
};

TEST_F(GUI_EnemyHealthTest, BarFollowsItsTargetAtItsVerticalOffset) {
    GUI_EnemyHealth& bar = Bar({2, 0, 3}, 1.5f);
    Step();
    EXPECT_LT(Vec3::Distance(bar.GetTransform().Position(), {2, 1.5f, 3}), 1e-4f);
    // The target's own height counts as well: 2 plus the offset of 1.5 gives 3.5.
    target->GetTransform().SetPosition({-1, 2, 0});
    Step();
    EXPECT_LT(Vec3::Distance(bar.GetTransform().Position(), {-1, 3.5f, 0}), 1e-4f);
}

TEST_F(GUI_EnemyHealthTest, BarTurnsItsFaceToTheCameraEveryFrame) {
    GUI_EnemyHealth& bar = Bar({4, 0, 2});
    // The second position lies on another side of the bar, so a rotation set only once at start
    // would fail.
    for (Vec3 cam : {Vec3{0, 10, -10}, Vec3{8, 3, 9}}) {
        camera->GetTransform().SetPosition(cam);
        Step();
        // Looking directly away from the camera: forward runs from the camera through the bar.
        const Vec3 away = (bar.GetTransform().Position() - CameraPosition()).Normalized();
        EXPECT_GT(Vec3::Dot(bar.GetTransform().Forward(), away), 0.9999f);
    }
}

TEST_F(GUI_EnemyHealthTest, BarWithoutLookAtCameraKeepsItsRotation) {
    GUI_EnemyHealth& bar = Bar({4, 0, 2});
    // The template turns this on, so it is cleared before the first Step to cover the start frame
    // too.
    bar.lookAtCamera = false;
    const Quat before = bar.GetTransform().Rotation();
    Step(3);
    EXPECT_EQ(bar.GetTransform().Rotation(), before);
}

TEST_F(GUI_EnemyHealthTest, BarWithoutACameraStillFollowsItsTargetAndTurnsOnceOneAppears) {
    World().Destroy(*camera);
    // Destruction takes effect at the end of a frame, so this Step makes sure the bar starts with
    // no camera at all.
    Step();
    GUI_EnemyHealth& bar = Bar({1, 0, 1});
    Step();
    EXPECT_LT(Vec3::Distance(bar.GetTransform().Position(), {1, 1, 1}), 1e-4f);

    SceneObject& late = World().CreateObject("Late Camera");
    late.GetTransform().SetPosition({1, 1, -5});
    late.AddComponent<Camera>();
    Step();  // a camera that appears is used from the next frame
    // Camera and bar share x 1 and y 1, so the line from one to the other runs along world
    // forward.
    EXPECT_GT(Vec3::Dot(bar.GetTransform().Forward(), Vec3::Forward()), 0.9999f);
}

struct SmoothCase {
    float modifier;
    std::vector<float> shown;  // fill shown after each frame, easing from 1 towards 0.5
};

TEST_F(GUI_EnemyHealthTest, FillClosesTheAuthoredShareOfTheGapEveryFrame) {
    // Each frame closes the modifier's share of the remaining gap: with 0.5, 1 goes to 0.75, then
    // 0.625, then 0.5625. The share is held between 0 and 1, so 2 arrives at 0.5 in one frame
    // without overshooting and -1 doesn't move at all.
    for (const SmoothCase& c :
         {SmoothCase{0.5f, {0.75f, 0.625f, 0.5625f}}, SmoothCase{0.25f, {0.875f, 0.78125f}},
          SmoothCase{2.0f, {0.5f, 0.5f}}, SmoothCase{-1.0f, {1.0f, 1.0f}}}) {
        SCOPED_TRACE("modifier " + std::to_string(c.modifier));
        GUI_EnemyHealth& bar = Bar({0, 0, 0});
        bar.fillAnimationModifier = c.modifier;
        Step();  // start: shows the fill at once, no easing
        EXPECT_FLOAT_EQ(bar.fillAmountSmooth, 1);
        bar.fillAmount = 0.5f;
        for (float expected : c.shown) {
            Step();
            EXPECT_FLOAT_EQ(bar.fillAmountSmooth, expected);
            EXPECT_FLOAT_EQ(bar.filledImage->FillAmount(), expected);
        }
        World().Destroy(bar.Owner());
    }
}

TEST_F(GUI_EnemyHealthTest, StartShowsTheCurrentFillWithoutEasing) {
    GUI_EnemyHealth& bar = Bar({0, 0, 0});
    bar.fillAmount = 0.3f;
    Step();
    EXPECT_FLOAT_EQ(bar.fillAmountSmooth, 0.3f);
    EXPECT_FLOAT_EQ(bar.filledImage->FillAmount(), 0.3f);
}

TEST_F(GUI_EnemyHealthTest, FillBelowZeroShowsAsEmpty) {
    GUI_EnemyHealth& bar = Bar({0, 0, 0});
    // A modifier of 1 closes the whole gap in one frame, so the negative fill arrives after a
    // single Step. It is stored as it is, and only the drawn amount stops at 0.
    bar.fillAnimationModifier = 1;
    Step();
    bar.fillAmount = -0.3f;
    Step();
    EXPECT_FLOAT_EQ(bar.filledImage->FillAmount(), -0.3f);
    EXPECT_FLOAT_EQ(bar.filledImage->DrawnFillAmount(), 0);
}

TEST_F(GUI_EnemyHealthTest, BarWhoseTargetWentRemovesItselfAfterOneMoreFrame) {
    GUI_EnemyHealth& bar = Bar({0, 0, 0});
    Ref<SceneObject> object(&bar.Owner());
    Step();
    World().Destroy(*target);
    Step();  // the target goes at the end of this frame
    EXPECT_TRUE(object);
    // Leaves a gap to close, so the frame that notices the missing target also has easing to do.
    bar.fillAmount = 0;
    const float before = bar.fillAmountSmooth;
    Step();  // notices, asks for its removal, and still smooths in this frame
    EXPECT_FALSE(object);
    EXPECT_GT(before, 0.9f);
}

TEST_F(GUI_EnemyHealthTest, EnemyRemovedByOtherMeansLeavesNoBarBehind) {
    Match();
    game::EnemyStats& enemy = Spawn();
    Ref<SceneObject> bar(&enemy.GUI_Health->Owner());
    // Destroying the enemy directly bypasses its death routine, so the bar has to notice by
    // itself. The first Step removes the enemy, the second the bar.
    World().Destroy(enemy.Owner());
    Step(2);
    EXPECT_FALSE(bar);
    EXPECT_EQ(Bars(), 0);
}

}  // namespace
