/*
 * Position and rotation shakes run on a transform at 60 frames per second, and their offsets are
 * sampled after each step. The tests check the bounds of the motion, its decay, its snapping and
 * its direction, and that it comes back to where it began. Others cover repeatability by seed,
 * movement from outside during a shake, and what completing, killing or destroying does midway.
 * Most share the fixture's camera, while the seed test builds a separate world for each recording.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/tween/Tween.h"
#include "support/TestWorld.h"
#include "support/VectorExpect.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

class TweenShake : public ::testing::Test {
protected:
    // At this rate a 0.75 s shake takes 45 frames and a 1 s shake takes 60.
    TestWorld w{1.0f / 60.0f};
    // Members are initialised in the order of declaration, so the world must come before the
    // camera and the camera before its transform.
    SceneObject& camera = w.World().CreateObject("camera");
    Transform& t = camera.GetTransform();
};

// The landing shake of a dropped crate: 0.75 s, strength 0.15, vibrato 15, randomness 90.
const ShakeSettings kLanding{0.75f, 0.15f, 15, 90, false, true};

// Records the camera's position over the 45 frames of a whole landing shake. Each call makes its
// own world from the seed, so no earlier use of random numbers can influence the path.
std::vector<Vec3> RecordShake(std::uint64_t seed) {
    TestWorld w{1.0f / 60.0f, seed};
    Transform& t = w.World().CreateObject("cam").GetTransform();
    tween::ShakePosition(t, kLanding);
    std::vector<Vec3> path;
    for (int i = 0; i < 45; ++i) {
        w.Step();
        path.push_back(t.LocalPosition());
    }
    return path;
}

}  // namespace

TEST_F(TweenShake, PositionShakeMovesWithinItsStrengthAndReturnsExactlyHome) {
    t.SetLocalPosition({1, 2, 3});
    Tween s = tween::ShakePosition(t, kLanding);
    float largest = 0;
    int frames = 0;
    // The cap of 100 frames keeps a shake that does not end from hanging the test; the frame count
    // below then fails.
    while (s.IsRunning() && frames < 100) {
        w.Step();
        ++frames;
        largest = std::max(largest, (t.LocalPosition() - Vec3{1, 2, 3}).Length());
        // The bound applies to the length of the whole offset, not to each axis, with a small
        // allowance for float rounding.
        EXPECT_LE((t.LocalPosition() - Vec3{1, 2, 3}).Length(), 0.15f + 1e-4f);
    }
    EXPECT_EQ(frames, 45) << "0.75 s at 60 frames per second";
    EXPECT_GT(largest, 0.05f) << "it did shake";
    EXPECT_VEC3_NEAR(t.LocalPosition(), (engine::Vec3{1, 2, 3}), 1e-5f);
}

TEST_F(TweenShake, SameSeedGivesTheSameShakeAndAnotherSeedAnother) {
    auto a = RecordShake(7), b = RecordShake(7), c = RecordShake(8);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST_F(TweenShake, FadingShakeShrinksTowardsItsEnd) {
    // The last setting turns fading on; the one before it is snapping.
    tween::ShakePosition(t, {1, 1, 10, 90, false, true});
    float early = 0, late = 0;  // largest offsets in the first and the last third
    for (int i = 0; i < 60; ++i) {
        w.Step();
        float d = t.LocalPosition().Length();
        // Of 60 frames, 0 to 19 are the first third and 40 to 59 the last.
        if (i < 20) early = std::max(early, d);
        if (i >= 40) late = std::max(late, d);
    }
    EXPECT_GT(early, 0.7f);
    EXPECT_LT(late, 0.45f);
}

TEST_F(TweenShake, SnappingKeepsOffsetsOnWholeUnits) {
    // Starting at 0.5 tells a snapped offset from a snapped position: an offset of 2 gives x =
    // 2.5, which is not whole itself.
    t.SetLocalPosition({0.5f, 0, 0});
    tween::ShakePosition(t, {1, 3, 10, 90, true, false});
    for (int i = 0; i < 60; ++i) {
        w.Step();
        Vec3 off = t.LocalPosition() - Vec3{0.5f, 0, 0};
        EXPECT_NEAR(off.x, std::round(off.x), 1e-4f);
        EXPECT_NEAR(off.y, std::round(off.y), 1e-4f);
        EXPECT_NEAR(off.z, std::round(off.z), 1e-4f);
    }
}

TEST_F(TweenShake, ZeroRandomnessSwingsBackAndForthOnOneLine) {
    tween::ShakePosition(t, {1, 1, 10, 0, false, false});
    std::vector<Vec3> seen;
    // One frame short of the full 60, so the samples are taken while the shake is still running.
    for (int i = 0; i < 59; ++i) {
        w.Step();
        seen.push_back(t.LocalPosition());
    }
    // The line's direction comes from the first sample more than 0.1 from the origin, since
    // normalising a tiny vector would magnify rounding errors.
    Vec3 axis;
    for (Vec3 p : seen)
        if (p.Length() > 0.1f) {
            axis = p.Normalized();
            break;
        }
    // With a unit axis, the length of the cross product is the sample's distance from the line,
    // whichever side of the origin it is on.
    for (Vec3 p : seen) EXPECT_NEAR(Vec3::Cross(axis, p).Length(), 0.0f, 1e-4f);
}

TEST_F(TweenShake, MovementDuringTheShakeIsKept) {
    Tween s = tween::ShakePosition(t, kLanding);
    w.Step(10);
    t.Translate({5, 0, 0});  // someone else moves the camera meanwhile
    w.Step(50);
    EXPECT_FALSE(s.IsRunning());
    // The end is 5 and not 0: the shake takes away only its own offset and does not write back a
    // remembered start position.
    EXPECT_VEC3_NEAR(t.LocalPosition(), (engine::Vec3{5, 0, 0}), 1e-5f);
}

TEST_F(TweenShake, CompleteReturnsHomeAndKillLeavesTheOffset) {
    Tween s = tween::ShakePosition(t, kLanding);
    w.Step(7);
    Vec3 shaken = t.LocalPosition();
    ASSERT_GT(shaken.Length(), 0.0f);
    s.Kill();
    w.Step(60);
    EXPECT_EQ(t.LocalPosition(), shaken);

    // The killed shake left the camera displaced, so it is put back before the second half
    // measures its return to the origin.
    t.SetLocalPosition({});
    Tween again = tween::ShakePosition(t, kLanding);
    w.Step(7);
    again.Complete();
    EXPECT_VEC3_NEAR(t.LocalPosition(), engine::Vec3{}, 1e-6f);
}

TEST_F(TweenShake, RotationShakeTurnsByDegreesAndReturnsToTheStartingRotation) {
    Quat start = Quat::Euler(10, 20, 0);
    t.SetLocalRotation(start);
    Tween s = tween::ShakeRotation(t, {1, 2, 5, 90, false, true});
    float largest = 0;
    for (int i = 0; i < 60; ++i) {
        w.Step();
        largest = std::max(largest, Quat::Angle(start, t.LocalRotation()));
    }
    EXPECT_FALSE(s.IsRunning());
    EXPECT_GT(largest, 0.5f);
    // With up to 2 degrees on each of three axes, the combined bound is 2 * sqrt(3), about 3.46
    // degrees.
    EXPECT_LE(largest, 2.0f * std::sqrt(3.0f) + 1e-3f);
    EXPECT_LT(Quat::Angle(start, t.LocalRotation()), 1e-2f);
}

TEST_F(TweenShake, CameraLandingShakeCompletesPreviousShakesFirst) {
    // The crate's landing: complete what runs on the camera quietly, then shake again.
    tween::ShakePosition(t, kLanding);
    tween::ShakeRotation(t, {1, 0.1f, 5, 90, false, true});
    w.Step(10);
    // Both shakes have the transform as their target, so one call completes the two of them.
    EXPECT_EQ(tween::CompleteAll(t, false), 2);
    EXPECT_VEC3_NEAR(t.LocalPosition(), engine::Vec3{}, 1e-6f);
    EXPECT_LT(Quat::Angle(Quat::Identity(), t.LocalRotation()), 1e-2f);
    // The new shakes start from the restored pose, so a repeated landing does not build up
    // leftover offsets.
    tween::ShakePosition(t, kLanding);
    tween::ShakeRotation(t, {1, 0.1f, 5, 90, false, true});
    // 70 frames outlast the longer shake, the 1 s rotation of 60 frames, so no tween is left
    // running.
    w.Step(70);
    EXPECT_VEC3_NEAR(t.LocalPosition(), engine::Vec3{}, 1e-5f);
    EXPECT_EQ(tween::Module().RunningCount(), 0u);
}

TEST_F(TweenShake, ShakeOfADestroyedObjectStopsQuietly) {
    Tween s = tween::ShakePosition(t, kLanding);
    w.Step(3);
    w.World().Destroy(camera);
    w.Step(3);
    EXPECT_FALSE(s.IsRunning());
}
