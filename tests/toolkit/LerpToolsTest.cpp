/*
 * Pins down how the LerpTools array functions turn a float t into a value, and how InverseLerp
 * maps a vector to a fraction. For arrays, the whole part of t picks an element and the rest
 * blends towards the next, with t held to the ends of the array. The fixture's log capture lets
 * tests prove that out-of-range t passes silently while an empty array logs an error.
 */
#include <gtest/gtest.h>

#include <vector>

#include "toolkit/ExtensionMethods.h"

using namespace engine;
using DorvanTools::LerpTools;

namespace {
class LerpToolsTest : public ::testing::Test {
protected:
    LerpToolsTest() { capture.SetEcho(false); }
    LogCapture capture;
};
}  // namespace

TEST_F(LerpToolsTest, FloatArrayInterpolationTreatsTAsAFractionalIndex) {
    const std::vector<float> keys = {0, 10, 20};
    struct Case {
        float t;
        float expected;
    };
    // With t = 1.25, index 1 holds 10 and the next element 20, so a quarter of the way gives 12.5.
    // The value -1 is held to the first element; 2.5 and 100 are held to the last.
    for (Case c : {Case{0, 0}, Case{0.5f, 5}, Case{1, 10}, Case{1.25f, 12.5f}, Case{-1, 0},
                   Case{1.999f, 19.99f}, Case{2, 20}, Case{2.5f, 20}, Case{100, 20}}) {
        EXPECT_NEAR(LerpTools::Vector2LerpArray(keys, c.t), c.expected, 1e-3f) << "t=" << c.t;
    }
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(LerpToolsTest, ArraysOfOneGiveTheirElementAndEmptyArraysAnErrorAndTheDefault) {
    const std::vector<float> one = {7};
    for (float t : {-1.0f, 0.0f, 0.5f, 3.0f}) EXPECT_EQ(LerpTools::Vector2LerpArray(one, t), 7) << t;
    EXPECT_TRUE(capture.Lines().empty());

    EXPECT_EQ(LerpTools::Vector2LerpArray(std::vector<float>{}, 0.5f), 0);
    EXPECT_EQ(LerpTools::Vector3LerpArray(std::vector<Vec3>{}, 0.5f), Vec3::Zero());
    EXPECT_EQ(LerpTools::Vector2LerpArray(std::vector<Vec2>{}, 0.5f), (Vec2{}));
    EXPECT_EQ(LerpTools::ColorLerpArray(std::vector<Color>{}, 0.5f), Color{});
    EXPECT_EQ(LerpTools::RotationLerpArray(std::vector<Quat>{}, 0.5f), Quat::Identity());
    // One error for each of the five empty-array calls above; the single-element calls were
    // already shown to log nothing, so the count is exact.
    EXPECT_EQ(capture.CountLevel(LogLevel::Error), 5);
    EXPECT_TRUE(capture.Contains("ColorLerpArray: the array is empty"));
}

TEST_F(LerpToolsTest, VectorColourAndRotationArraysInterpolateBetweenNeighbours) {
    const std::vector<Vec3> v3 = {{0, 0, 0}, {2, 4, 6}, {2, 4, 10}};
    EXPECT_EQ(LerpTools::Vector3LerpArray(v3, 0.5f), (Vec3{1, 2, 3}));
    EXPECT_EQ(LerpTools::Vector3LerpArray(v3, 1.5f), (Vec3{2, 4, 8}));
    EXPECT_EQ(LerpTools::Vector3LerpArray(v3, 9), (Vec3{2, 4, 10}));

    const std::vector<Vec2> v2 = {{0, 0}, {4, -4}};
    EXPECT_EQ(LerpTools::Vector2LerpArray(v2, 0.25f), (Vec2{1, -1}));

    const std::vector<Color> colours = {{0, 0, 0, 0}, {1, 0.5f, 0, 1}};
    EXPECT_EQ(LerpTools::ColorLerpArray(colours, 0.5f), (Color{0.5f, 0.25f, 0, 0.5f}));  // alpha too

    const std::vector<Quat> turns = {Quat::Identity(), Quat::Euler(0, 90, 0), Quat::Euler(0, 180, 0)};
    EXPECT_LT(Quat::Angle(LerpTools::RotationLerpArray(turns, 0.5f), Quat::Euler(0, 45, 0)), 0.01f);
    EXPECT_LT(Quat::Angle(LerpTools::RotationLerpArray(turns, 2), Quat::Euler(0, 180, 0)), 0.01f);
    const Quat q = LerpTools::RotationLerpArray(turns, 1.3f);
    EXPECT_NEAR(Quat::Dot(q, q), 1.0f, 1e-5f);  // normalised
}

TEST_F(LerpToolsTest, InverseLerpComparesComponentMeansAndReflectsAboveTheTop) {
    const Vec3 a{0, 0, 0}, b{10, 10, 10};
    struct Case {
        Vec3 t;
        float expected;
    };
    // Only the mean of the components counts: (15, 0, 0) averages 5 and gives 0.5. A mean of 12
    // overshoots 10 by 2, is mirrored to 8 and gives 0.8. A mean of 30 mirrors to -10, which
    // clamps to 0.
    for (Case c : {Case{{5, 5, 5}, 0.5f}, Case{{15, 0, 0}, 0.5f}, Case{{12, 12, 12}, 0.8f},
                   Case{{-3, -3, -3}, 0}, Case{{30, 30, 30}, 0}}) {
        EXPECT_NEAR(LerpTools::InverseLerp(a, b, c.t), c.expected, 1e-5f);
    }
    EXPECT_EQ(LerpTools::InverseLerp(a, Vec3{0, 0, 0}, Vec3{1, 1, 1}), 0);  // equal ends
    // Reversed ends: the reflection is at the larger one, a.
    EXPECT_NEAR(LerpTools::InverseLerp(b, a, Vec3{2, 2, 2}), 0.8f, 1e-5f);
    // 12 mirrors at 10 to 8, which is a fifth of the way from 10 down to 0.
    EXPECT_NEAR(LerpTools::InverseLerp(b, a, Vec3{12, 12, 12}), 0.2f, 1e-5f);
}
