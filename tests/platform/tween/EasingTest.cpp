/*
 * Checks the easing curves as plain functions from progress to value. One shared list of curves
 * drives the loops for what they must all satisfy: exact ends, clamping outside 0 to 1, and no
 * jump close to either end. Single values and the curves that leave the 0 to 1 range are then
 * checked by name.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/tween/Easing.h"

using namespace engine;

namespace {

// The loops cover just the curves listed here, so a new curve has to be added to be tested.
constexpr Ease kAllEases[] = {Ease::Linear,    Ease::InQuad,    Ease::OutQuad,    Ease::InOutQuad,
                              Ease::InCubic,   Ease::OutCubic,  Ease::InOutCubic, Ease::InSine,
                              Ease::OutSine,   Ease::InOutSine, Ease::InBack,     Ease::OutBack,
                              Ease::InOutBack, Ease::InElastic, Ease::OutElastic, Ease::InOutElastic,
                              Ease::InBounce,  Ease::OutBounce, Ease::InOutBounce};

}  // namespace

TEST(Easing, EveryCurveStartsAtZeroAndEndsExactlyAtOne) {
    for (Ease e : kAllEases) {
        EXPECT_EQ(Evaluate(e, 0.0f), 0.0f) << static_cast<int>(e);
        EXPECT_EQ(Evaluate(e, 1.0f), 1.0f) << static_cast<int>(e);
        EXPECT_EQ(Evaluate(e, -0.5f), 0.0f) << "progress below 0 is clamped";
        EXPECT_EQ(Evaluate(e, 2.0f), 1.0f) << "progress above 1 is clamped";
    }
}

TEST(Easing, EveryCurveIsContinuousNearItsEnds) {
    for (Ease e : kAllEases) {
        // Exact ends alone would also pass for a curve that jumps there, so this samples just
        // inside them.
        EXPECT_NEAR(Evaluate(e, 1e-4f), 0.0f, 0.01f) << static_cast<int>(e);
        EXPECT_NEAR(Evaluate(e, 1 - 1e-4f), 1.0f, 0.01f) << static_cast<int>(e);
    }
}

TEST(Easing, KnownValuesAtTheMiddle) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // Worked from the formulas: OutCubic at 0.5 is 1 - 0.5^3 = 0.875, and InOutQuad at 0.25 is 2 *
    // 0.25^2 = 0.125.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.5f, 0.5f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::OutSine, 0.5f, std::sqrt(0.5f)},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InOutBounce, 0.5f, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f) << static_cast<int>(c.ease);
}

TEST(Easing, BackAndElasticCurvesOvershoot) {
    EXPECT_LT(Evaluate(Ease::InBack, 0.3f), 0.0f);
    EXPECT_GT(Evaluate(Ease::OutBack, 0.7f), 1.0f);
    float lowest = 1, highest = 0;
    // Elastic curves swing to and fro, so the extremes are searched for over 0.01 to 0.99 instead
    // of at one chosen point.
    for (int i = 1; i < 100; ++i) {
        lowest = std::min(lowest, Evaluate(Ease::InElastic, i / 100.0f));
        highest = std::max(highest, Evaluate(Ease::OutElastic, i / 100.0f));
    }
    EXPECT_LT(lowest, 0.0f);
    EXPECT_GT(highest, 1.0f);
}

TEST(Easing, DefaultEaseIsEaseOutQuadratic) { EXPECT_EQ(kDefaultEase, Ease::OutQuad); }
