/*
 * Pins down the numeric behaviour of the engine's vectors, scalars, quaternions and colours with
 * hand-worked values. Results that carry rounding error are compared within a tolerance, while
 * those that must be exact, such as the zero vector or the identity, use equality. Two rotation
 * tests compare bits through SameBits, so a shortcut has to return the very floats of the longer
 * calculation. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/math/Math.h"
#include "support/VectorExpect.h"

using namespace engine;

// The threshold is inclusive: a length of 1e-5 gives the zero vector, while 2e-5 already gives a
// unit vector.
TEST(Vectors, NormaliseGivesZeroAtOrBelowTheThreshold) {
    EXPECT_EQ((Vec3{1e-5f, 0, 0}).Normalized(), Vec3{});
    EXPECT_EQ((Vec3{0, 0, 0}).Normalized(), Vec3{});
    EXPECT_VEC3_NEAR((Vec3{2e-5f, 0, 0}).Normalized(), (engine::Vec3{1, 0, 0}), 1e-4f);
    EXPECT_VEC3_NEAR((Vec3{3, 0, 4}).Normalized(), (engine::Vec3{0.6f, 0, 0.8f}), 1e-4f);
    EXPECT_EQ((Vec2{0, 1e-6f}).Normalized(), Vec2{});
}

// The last argument is a step size, not a fraction. With 3 to spend, a target 10 away is
// approached to 3, and one 1 away is reached exactly. The step stays positive when moving down: 5
// towards 2 by 1 gives 4.
TEST(Vectors, MoveTowardsNeverOvershoots) {
    EXPECT_VEC3_NEAR(Vec3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3), (engine::Vec3{3, 0, 0}), 1e-4f);
    EXPECT_VEC3_NEAR(Vec3::MoveTowards({0, 0, 0}, {1, 0, 0}, 3), (engine::Vec3{1, 0, 0}), 1e-4f);
    EXPECT_FLOAT_EQ(math::MoveTowards(5, 2, 1), 4);
    EXPECT_FLOAT_EQ(math::MoveTowards(5, 4.5f, 1), 4.5f);
}

// The inputs are 90 degrees apart with lengths 1 and 3, so halfway is 45 degrees at length 2. A
// plain lerp would give (0.5, 0, 1.5), which is shorter and at another angle.
TEST(Vectors, SlerpInterpolatesDirectionByAngleAndLengthLinearly) {
    Vec3 half = Vec3::Slerp({1, 0, 0}, {0, 0, 3}, 0.5f);
    EXPECT_NEAR(half.Length(), 2.0f, 1e-4f);
    EXPECT_NEAR(Vec3::Angle(half, {1, 0, 0}), 45.0f, 1e-3f);
    EXPECT_VEC3_NEAR(Vec3::Slerp({1, 0, 0}, {0, 0, 3}, 2.0f), (engine::Vec3{0, 0, 3}), 1e-4f);  // t clamped
}

TEST(Scalars, LerpInverseLerpClampDistance) {
    EXPECT_FLOAT_EQ(math::Lerp(2, 4, 0.5f), 3);
    EXPECT_FLOAT_EQ(math::Lerp(2, 4, 1.5f), 4);
    EXPECT_FLOAT_EQ(math::InverseLerp(2, 4, 3), 0.5f);
    // An empty range would divide by zero; the result is defined as 0 instead.
    EXPECT_FLOAT_EQ(math::InverseLerp(2, 2, 3), 0);
    EXPECT_FLOAT_EQ(math::Clamp(5.0f, 0.0f, 1.0f), 1);
    EXPECT_EQ(math::Clamp(-3, 0, 10), 0);
    EXPECT_FLOAT_EQ(Vec3::Distance({1, 2, 3}, {4, 6, 3}), 5);
}

TEST(Rotations, YawTurnsForwardToTheRightAndEulerRoundTrips) {
    EXPECT_VEC3_NEAR(Quat::Euler(0, 90, 0) * Vec3::Forward(), (engine::Vec3{1, 0, 0}), 1e-4f);
    EXPECT_VEC3_NEAR(Quat::Euler(90, 0, 0) * Vec3::Forward(), (engine::Vec3{0, -1, 0}),
                     1e-4f);  // pitch down is positive
    EXPECT_VEC3_NEAR(Quat::Euler(0, 0, 90) * Vec3::Right(), (engine::Vec3{0, 1, 0}), 1e-4f);
    struct Case {
        Vec3 euler;
    } cases[] = {{{10, 20, 30}}, {{45, 270, 5}}, {{350, 1, 179}}, {{0, 0, 0}}};
    // Angles come back in the range 0 to 360, so the cases write 350 rather than -10. Their
    // pitches stay within 90 degrees of level, because beyond that a different triple describes
    // the same rotation and a component-wise comparison would fail.
    for (const Case& c : cases) {
        Vec3 back = Quat::Euler(c.euler).EulerAngles();
        EXPECT_VEC3_NEAR(back, c.euler, 1e-2f);
    }
    // Order: roll, then pitch, then yaw about world up.
    Quat composed = Quat::Euler(0, 30, 0) * Quat::Euler(20, 0, 0) * Quat::Euler(0, 0, 10);
    // Products apply right to left. Comparing by angle rather than by component accepts q and -q
    // as the same rotation.
    EXPECT_LT(Quat::Angle(composed, Quat::Euler(20, 30, 10)), 1e-2f);
}

TEST(Rotations, LookRotationPointsForwardKeepsUpAndZeroIsIdentity) {
    Quat q = Quat::LookRotation({1, 0, 1}, Vec3::Up());
    EXPECT_VEC3_NEAR(q * Vec3::Forward(), (Vec3{1, 0, 1}.Normalized()), 1e-4f);
    EXPECT_VEC3_NEAR(q * Vec3::Up(), (engine::Vec3{0, 1, 0}), 1e-4f);
    EXPECT_EQ(Quat::LookRotation({0, 0, 0}), Quat::Identity());
    // With forward parallel to up their cross product vanishes, so no right axis follows from it.
    // Only the forward direction is checked here, as the roll is then arbitrary.
    EXPECT_VEC3_NEAR(Quat::LookRotation({0, 1, 0}) * Vec3::Forward(), (engine::Vec3{0, 1, 0}),
                     1e-4f);  // parallel to up
    EXPECT_NEAR(Quat::LookRotation({-1, 0, 0}).EulerAngles().y, 270.0f, 1e-3f);
}

namespace {
// Unlike float equality, this tells 0.0 from -0.0.
bool SameBits(Quat a, Quat b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

TEST(Rotations, LookRotationNormalizedIsLookRotationOfTheNormalisedDirectionBitForBit) {
    // Covers directions parallel to up, zero, lengths on both sides of the normalising threshold,
    // a negative zero, and components so large that their squares, about 5e36 in sum, still fit a
    // float.
    const Vec3 directions[] = {
        {1, 0, 1}, {0.3f, -0.2f, 5}, {-3, 0.001f, -0.5f}, {0, 1, 0},     {0, -2, 0},
        {0, 0, 0}, {2e-5f, 0, 0},    {1e-6f, 0, 0},       {-0.0f, 0, 1}, {1e18f, -3e17f, 2e18f}};
    // The second up vector is neither unit length nor at right angles to the directions, so both
    // functions must treat such an up alike.
    for (const Vec3 up : {Vec3::Up(), Vec3{0.2f, 1, -0.1f}})
        for (const Vec3 d : directions) {
            SCOPED_TRACE(testing::Message() << d.x << ", " << d.y << ", " << d.z);
            EXPECT_TRUE(
                SameBits(Quat::LookRotationNormalized(d.Normalized(), up), Quat::LookRotation(d, up)));
        }
}

TEST(Rotations, NormalisingGivesTheQuotientsByTheLengthBitForBit) {
    // Lengths of exactly 1 are passed through untouched; that must be what dividing gives.
    const Quat cases[] = {Quat::Identity(),
                          {0, 0, 0, -1},
                          {-0.0f, 0, 0, 1},
                          {0.6f, 0, 0.8f, 0},
                          {0.5f, 0.5f, 0.5f, 0.5f},
                          Quat::Euler(30, 40, 50),
                          Quat::Euler(0, 90, 0) * Quat::Euler(12, 0, 7),
                          {2, 0, 0, 0},
                          {1e-7f, 0, 0, 0},
                          {0, 0, 0, 0}};
    for (const Quat q : cases) {
        SCOPED_TRACE(testing::Message() << q.x << ", " << q.y << ", " << q.z << ", " << q.w);
        // The reference is worked out here instead of calling a library helper. The terms are
        // summed in x, y, z, w order, since another order can round differently and change the
        // last bit.
        const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        // The cut-off applies to the length, not its square: 1e-7 is above it and becomes {1, 0,
        // 0, 0}, whereas the zero quaternion becomes the identity.
        const Quat divided =
            len < 1e-12f ? Quat::Identity() : Quat{q.x / len, q.y / len, q.z / len, q.w / len};
        EXPECT_TRUE(SameBits(q.Normalized(), divided));
    }
}

TEST(Rotations, AngleUsesTheAbsoluteDotAndSnapsNearIdentity) {
    EXPECT_NEAR(Quat::Angle(Quat::Identity(), Quat::Euler(0, 90, 0)), 90.0f, 1e-3f);
    Quat q = Quat::Euler(0, 120, 0);
    // Negating all four components leaves the rotation unchanged. A signed dot would be -0.5 here
    // and give 240 degrees; its absolute value gives 120.
    EXPECT_NEAR(Quat::Angle(Quat::Identity(), Quat{-q.x, -q.y, -q.z, -q.w}), 120.0f, 1e-3f);
    // The cosine of half of 0.01 degrees is about 1 - 4e-9, which a float cannot tell from 1, so
    // such tiny angles count as exactly zero.
    EXPECT_EQ(Quat::Angle(Quat::Identity(), Quat::Euler(0, 0.01f, 0)), 0.0f);
}

TEST(Rotations, LerpClampsSlerpAndRotateTowardsStopAtTarget) {
    Quat a = Quat::Identity(), b = Quat::Euler(0, 90, 0);
    EXPECT_NEAR(Quat::Angle(Quat::Lerp(a, b, 2.0f), b), 0, 1e-3f);
    EXPECT_NEAR(Quat::Angle(Quat::Lerp(a, b, -1.0f), a), 0, 1e-3f);
    EXPECT_NEAR(Quat::Angle(Quat::Slerp(a, b, 0.5f), Quat::Euler(0, 45, 0)), 0, 1e-2f);
    EXPECT_NEAR(Quat::Angle(Quat::RotateTowards(a, b, 30), Quat::Euler(0, 30, 0)), 0, 1e-2f);
    EXPECT_NEAR(Quat::Angle(Quat::RotateTowards(a, b, 500), b), 0, 1e-3f);
}

TEST(Colours, EightBitConversionRoundsAndClamps) {
    // 0.5 * 255 is 127.5 and rounds up to 128; truncation would give 127. Values outside 0 to 1
    // are clamped first, so they cannot wrap around in eight bits.
    EXPECT_EQ(Color32::FromColor({1, 0.5f, -1, 2}), (Color32{255, 128, 0, 255}));
    Color c = Color32{255, 0, 51, 0}.ToColor();
    EXPECT_FLOAT_EQ(c.b, 0.2f);
    EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), 0.5f), (Color{0.5f, 0.5f, 0.5f, 1}));
}
