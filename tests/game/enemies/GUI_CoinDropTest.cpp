/*
 * Follows a coin pop-up through its life: it starts above its target, faces the camera, rises,
 * fades as it nears its end point and removes itself. All but the time-scale test clone it through
 * PopUp and then run its start hook, which turns the target and value into a position and a text.
 * Objects that may vanish are watched through a Ref.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "EnemyWorld.h"

using namespace engine;
using enemies_test::EnemyWorld;
using game::GUI_CoinDrop;

namespace {

class GUI_CoinDropTest : public ::testing::Test, public EnemyWorld {
protected:
    // Places the clone at the target itself; lifting it to the start point is left to the start
    // hook. Target and value must be set before the first Step, when that hook reads them.
    GUI_CoinDrop& PopUp(Vec3 target, int value) {
        SceneObject& o = World().Clone(*coinDropTemplate, target, Quat::Identity(), &canvas->GetTransform());
        GUI_CoinDrop& drop = *o.GetComponent<GUI_CoinDrop>();
        drop.target = target;
        drop.coinValue = value;
        return drop;
    }
};

TEST_F(GUI_CoinDropTest, PopUpShowsThePlusSignedRewardAboveTheEnemyRisesFadesAndGoes) {
    const Vec3 enemy{3, 0, 4};
    GUI_CoinDrop& drop = PopUp(enemy, 15);  // verticalOffset 1, rise 2, speed 5
    Ref<SceneObject> object(&drop.Owner());
    UiText& text = *drop.valueText;
    UiImage& image = *drop.GetComponent<UiImage>();
    // For an enemy on the ground the start is at y 1 and the rise adds 2, so the end is at y 3.
    const Vec3 end = enemy + Vec3(0, 1 + 2, 0);

    Step();
    EXPECT_EQ(text.GetText(), "+15");
    EXPECT_EQ(drop.m_InitialPosition, enemy + Vec3(0, 1, 0));
    EXPECT_FLOAT_EQ(image.color.a, 1);  // measured at the start point, before the first move

    float lastAlpha = 1, lastAlphaSeen = 1;
    float lastDistance = Vec3::Distance(drop.GetTransform().Position(), end);
    int frames = 0;
    while (object && frames < 1000) {
        // Saved before the Step, because the image goes with its object and can't be read after
        // the last frame.
        lastAlphaSeen = image.color.a;
        Step();
        ++frames;
        // From here on the references to the pop-up's components would dangle.
        if (!object) break;
        const float distance = Vec3::Distance(drop.GetTransform().Position(), end);
        EXPECT_LE(distance, lastDistance + 1e-6f);
        EXPECT_LE(image.color.a, lastAlpha + 1e-6f);
        EXPECT_FLOAT_EQ(text.color.a, image.color.a);
        EXPECT_FLOAT_EQ(image.color.r, 1);  // other channels kept
        lastDistance = distance;
        lastAlpha = image.color.a;
    }
    EXPECT_FALSE(object);
    EXPECT_LT(lastAlphaSeen, 0.01f);  // all but transparent when it goes
    EXPECT_GT(frames, 10);
}

TEST_F(GUI_CoinDropTest, PopUpFacesTheCameraOnceAtStart) {
    GUI_CoinDrop& drop = PopUp({0, 0, 5}, 3);
    Step();
    // It turns where it was made (the enemy's position), before moving up to its start point.
    const Vec3 away = (Vec3{0, 0, 5} - camera->GetTransform().Position()).Normalized();
    // Both vectors have length 1, so 0.9999 allows an error of about 0.8 degrees.
    EXPECT_GT(Vec3::Dot(drop.GetTransform().Forward(), away), 0.9999f);
    const Quat atStart = drop.GetTransform().Rotation();
    camera->GetTransform().SetPosition({20, 1, 0});
    Step(3);
    EXPECT_EQ(drop.GetTransform().Rotation(), atStart);
}

TEST_F(GUI_CoinDropTest, PopUpWithoutRiseGoesAtOnceTransparent) {
    coinDropTemplate->GetComponent<GUI_CoinDrop>()->verticalAnimationDistance = 0;
    GUI_CoinDrop& drop = PopUp({0, 0, 0}, 7);
    Ref<SceneObject> object(&drop.Owner());
    Step();
    EXPECT_FALSE(object);
}

TEST_F(GUI_CoinDropTest, ZeroRiseNeverGivesANonNumberAlpha) {
    coinDropTemplate->GetComponent<GUI_CoinDrop>()->verticalAnimationDistance = 0;
    GUI_CoinDrop& drop = PopUp({0, 0, 0}, 7);
    UiImage& image = *drop.GetComponent<UiImage>();
    UiText& text = *drop.valueText;
    // The hooks are called directly because a Step would remove the object before its alpha could
    // be read. With no rise the start and end coincide, so a share of the way found by division
    // would be 0/0.
    drop.OnStart();
    drop.OnFrame();
    EXPECT_FALSE(std::isnan(image.color.a));
    EXPECT_FLOAT_EQ(image.color.a, 0);
    EXPECT_FLOAT_EQ(text.color.a, 0);
}

TEST_F(GUI_CoinDropTest, RiseRunsOnScaledTime) {
    auto heightAfter = [](float timeScale) {
        // Each run has a world of its own, so the time scale of one can't affect another.
        EnemyWorld w;
        w.Time().SetTimeScale(timeScale);
        SceneObject& o = w.World().Clone(*w.coinDropTemplate, Vec3{0, 0, 0}, Quat::Identity());
        o.GetComponent<GUI_CoinDrop>()->target = {0, 0, 0};
        w.Step(6);
        return o.GetTransform().Position().y;
    };
    EXPECT_FLOAT_EQ(heightAfter(0), 1);  // paused: stays at the start point
    EXPECT_GT(heightAfter(3), heightAfter(1));
}

}  // namespace
