/*
 * Checks how a source's place relative to the listener becomes a left and a right gain, first by
 * calling SpatialGain directly and then through a running audio system. The fixture tests place
 * objects, start a source, step the world and read the level from the silent backend. The step
 * comes before the render so that new positions and listener changes reach the mixer. Where a gain
 * has changed, one block is rendered and dropped before the level is measured.
 */
#include <gtest/gtest.h>

#include "AudioTestSupport.h"

using namespace engine;
using audio_test::AudioWorld;
using audio_test::ConstantClip;

TEST(SpatialGain, AttenuatesByDistanceAndPansAlongTheListenersRightAxis) {
    const Vec3 right = Vec3::Right();
    struct Case {
        const char* what;
        Vec3 source;
        Vec3 listenerRight;
        float blend, minD, maxD;
        float left, right;
    };
    // Attenuation is min distance over distance, so 2 m to the right with min 1 gives 1/2 on the
    // right and nothing on the left. Blend mixes from a flat gain of 1 towards that result: half
    // blend gives (1 + 0) / 2 = 0.5 and (1 + 0.5) / 2 = 0.75. Past the max distance the gain stops
    // falling, so 100 m with max 10 still gives 1/10. A zero min distance behaves like 0.001, and
    // 0.001 / 4 = 0.00025.
    const std::vector<Case> cases = {
        {"flat ignores place", {0, 0, 100}, right, 0.0f, 1, 500, 1, 1},
        {"at the listener", {0, 0, 0}, right, 1.0f, 1, 500, 1, 1},
        {"inside min distance", {0, 0, 0.5f}, right, 1.0f, 1, 500, 1, 1},
        {"4 m ahead", {0, 0, 4}, right, 1.0f, 1, 500, 0.25f, 0.25f},
        {"min distance 2, 8 m ahead", {0, 0, 8}, right, 1.0f, 2, 500, 0.25f, 0.25f},
        {"2 m right", {2, 0, 0}, right, 1.0f, 1, 500, 0, 0.5f},
        {"2 m left", {-2, 0, 0}, right, 1.0f, 1, 500, 0.5f, 0},
        {"listener turned round", {2, 0, 0}, Vec3::Left(), 1.0f, 1, 500, 0.5f, 0},
        {"half blend, 2 m right", {2, 0, 0}, right, 0.5f, 1, 500, 0.5f, 0.75f},
        {"beyond max distance", {0, 0, 100}, right, 1.0f, 1, 10, 0.1f, 0.1f},
        {"blend above 1", {0, 0, 4}, right, 3.0f, 1, 500, 0.25f, 0.25f},
        {"negative blend", {0, 0, 4}, right, -1.0f, 1, 500, 1, 1},
        {"zero min distance", {0, 0, 4}, right, 1.0f, 0, 500, 0.00025f, 0.00025f},
    };
    for (const Case& c : cases) {
        StereoGain g = SpatialGain(c.source, Vec3::Zero(), c.listenerRight, c.blend, c.minD, c.maxD);
        EXPECT_NEAR(g.left, c.left, 1e-5) << c.what;
        EXPECT_NEAR(g.right, c.right, 1e-5) << c.what;
    }
}

TEST(SpatialGain, DiagonalSourceIsPannedByTheCosineOfItsAngle) {
    StereoGain g = SpatialGain({1, 0, 1}, Vec3::Zero(), Vec3::Right(), 1.0f, 1, 500);
    // At 45 degrees the distance is sqrt(2) and the cosine is also 0.7071. The near side keeps the
    // full attenuation, while the far side is scaled by 1 - 0.7071, giving about 0.2071.
    const float att = 1.0f / std::sqrt(2.0f);
    EXPECT_NEAR(g.right, att, 1e-5);
    EXPECT_NEAR(g.left, att * (1 - att), 1e-5);
}

namespace {
class Listening : public ::testing::Test {
protected:
    AudioWorld w{0.125f};
    std::unique_ptr<AudioClip> tone = ConstantClip(2.0f, 0.5f);
};
}  // namespace

TEST_F(Listening, PositionedSourceIsRenderedWithTheListenersAttenuationAndPan) {
    SceneObject& camera = w.World().CreateObject("Main Camera");
    camera.GetTransform().SetPosition({10, 0, 0});
    camera.GetTransform().SetEulerAngles({0, 90, 0});  // facing +x, so its right is -z
    camera.AddComponent<AudioListener>();
    AudioSource& s = w.MakeSource(tone.get(), {10, 0, -3});
    s.spatialBlend = 1;
    s.Play();
    w.Step();
    auto out = w.Render();
    EXPECT_NEAR(out.PeakLeft(), 0.0f, 1e-6);
    // The source lies 3 m along the listener's right axis, so a level of 0.5 is divided by 3.
    EXPECT_NEAR(out.PeakRight(), 0.5f / 3, 1e-5);
}

TEST_F(Listening, WithoutAListenerEverySourceIsHeardFlat) {
    SceneObject& camera = w.World().CreateObject("Main Camera");
    auto& listener = camera.AddComponent<AudioListener>();
    AudioSource& s = w.MakeSource(tone.get(), {4, 0, 0});
    s.spatialBlend = 1;
    s.loop = true;
    s.Play();
    w.Step();
    EXPECT_EQ(w.System().ActiveListener(), &listener);
    EXPECT_NEAR(w.Render().PeakLeft(), 0.0f, 1e-6);

    listener.SetEnabled(false);
    w.Step();
    EXPECT_EQ(w.System().ActiveListener(), nullptr);
    w.Render();  // gains ramp to the new values over one block
    auto out = w.Render();
    EXPECT_FLOAT_EQ(out.Left(0), 0.5f);
    EXPECT_FLOAT_EQ(out.Right(0), 0.5f);
}

TEST_F(Listening, TheMostRecentlySwitchedOnListenerIsUsed) {
    auto& a = w.World().CreateObject("a").AddComponent<AudioListener>();
    auto& b = w.World().CreateObject("b").AddComponent<AudioListener>();
    EXPECT_EQ(w.System().ActiveListener(), &b);
    // Switching a off and on again makes it the latest, although b was created after it.
    a.SetEnabled(false);
    a.SetEnabled(true);
    EXPECT_EQ(w.System().ActiveListener(), &a);
    w.World().Destroy(a.Owner());
    w.Step();
    EXPECT_EQ(w.System().ActiveListener(), &b);
}

TEST_F(Listening, AMovingSourceIsFollowedFromFrameToFrame) {
    w.World().CreateObject("ear").AddComponent<AudioListener>();
    AudioSource& s = w.MakeSource(tone.get(), {0, 0, 2});
    s.spatialBlend = 1;
    s.Play();
    w.Step();
    EXPECT_NEAR(w.Render().PeakLeft(), 0.25f, 1e-5);
    s.GetTransform().SetPosition({0, 0, 5});
    w.Step();
    // This block still ramps down from 0.25, and its peak would hide the new level of 0.5 / 5 =
    // 0.1.
    w.Render();
    EXPECT_NEAR(w.Render().PeakLeft(), 0.1f, 1e-5);
}
