/*
 * Tests the float and integer min/max ranges: interpolation, arithmetic, random draws and their
 * type information. The two differ at the edges: the float range can draw its upper end, while the
 * integer one excludes it, truncates interpolated values and wraps on overflow. The random tests
 * create a TestWorld before drawing; the others work on plain values alone.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "support/TestWorld.h"
#include "toolkit/MinMax.h"

using DorvanTools::MinMaxFloat;
using DorvanTools::MinMaxInt;
using testing_support::TestWorld;

TEST(MinMaxFloatTest, InterpolationClampsAndInverseInterpolationFindsThePlace) {
    struct Case {
        MinMaxFloat range;
        float t;
        float lerp;
        float inverse;
    };
    // Each t serves twice: as a fraction for Lerp and as a value for InverseLerp. For the range
    // (4, 2) and t = 0.25, Lerp gives 4 - 2 * 0.25 = 3.5, while InverseLerp gives (0.25 - 4) / (2
    // - 4) = 1.875, clamped to 1.
    const std::vector<Case> cases = {
        {{2, 4}, 0.5f, 3, 0},  // InverseLerp(0.5) lies below the range
        {{2, 4}, -1, 2, 0},
        {{2, 4}, 7, 4, 1},
        {{2, 4}, 3, 4, 0.5f},  // Lerp(3) clamps to the top
        {{5, 5}, 0.5f, 5, 0},  // an empty range: InverseLerp is always 0
        {{5, 5}, 9, 5, 0},
        {{4, 2}, 0.25f, 3.5f, 1},  // reversed: interpolates backwards; 0.25 lies past
                                   // the 2 end
        {{4, 2}, 3, 2, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.range.min << ", " << c.range.max << ") t=" << c.t);
        EXPECT_FLOAT_EQ(c.range.Lerp(c.t), c.lerp);
        EXPECT_FLOAT_EQ(c.range.InverseLerp(c.t), c.inverse);
    }
    EXPECT_FLOAT_EQ(MinMaxFloat(2, 4).InverseLerp(1), 0);
    EXPECT_FLOAT_EQ(MinMaxFloat(2, 4).InverseLerp(9), 1);
    EXPECT_FLOAT_EQ(MinMaxFloat(2, 4).Distance(), 2);
    EXPECT_FLOAT_EQ(MinMaxFloat(4, 2).Distance(), -2);
}

TEST(MinMaxFloatTest, OperatorsWorkComponentwiseAndLeaveTheOperandsAlone) {
    MinMaxFloat a(1, 2);
    // The pair's first number applies to min and its second to max: 1 + 0.5 and 2 + 1.
    EXPECT_EQ((a + std::pair{0.5f, 1.0f}), MinMaxFloat(1.5f, 3));
    EXPECT_EQ((a - std::pair{0.5f, 1.0f}), MinMaxFloat(0.5f, 1));
    EXPECT_EQ(a + MinMaxFloat(1, 1), MinMaxFloat(2, 3));
    EXPECT_EQ(a - MinMaxFloat(1, 3), MinMaxFloat(0, -1));
    EXPECT_EQ(a, MinMaxFloat(1, 2));
}

TEST(MinMaxFloatTest, RandomStaysInsideTheClosedRange) {
    TestWorld w;
    MinMaxFloat r(-1, 1);
    // Both start outside the range on the far side, so the first draw replaces them.
    float lo = 2, hi = -2;
    for (int i = 0; i < 5000; ++i) {
        float v = r.Random();
        ASSERT_GE(v, -1);
        ASSERT_LE(v, 1);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_LT(lo, -0.99f);
    EXPECT_GT(hi, 0.99f);
}

TEST(MinMaxIntTest, InterpolationTruncatesTowardZero) {
    struct Case {
        MinMaxInt range;
        float t;
        int expected;
    };
    // Rounding down would turn -9.5 into -10; truncation gives -9. INT_MAX has no exact float form
    // and becomes 2147483648, one more than an int holds, so the result must be capped at INT_MAX
    // instead of being cast directly.
    const std::vector<Case> cases = {
        {{0, 10}, 0.99f, 9},                                                  // 9.9
        {{0, 10}, -0.5f, 0},        {{0, 10}, 2, 10}, {{-10, 0}, 0.05f, -9},  // -9.5 truncates toward zero
        {{10, 0}, 0.25f, 7},                                                  // reversed: 7.5
        {{0, INT_MAX}, 1, INT_MAX},  // the float end lies just past the 32-bit range
        {{INT_MIN, 0}, 0, INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.range.min << ", " << c.range.max << ") t=" << c.t);
        EXPECT_EQ(c.range.Lerp(c.t), c.expected);
    }
}

TEST(MinMaxIntTest, RandomExcludesTheUpperBoundAndGivesMinForAnEmptyRange) {
    TestWorld w;
    MinMaxInt r(0, 10);
    std::vector<int> seen(10, 0);
    for (int i = 0; i < 5000; ++i) {
        int v = r.Random();
        // These are ASSERTs because v is used as an index just below; a value outside 0 to 9 has
        // to end the test first.
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 10);
        ++seen[static_cast<std::size_t>(v)];
    }
    for (int n : seen) EXPECT_GT(n, 0);
    EXPECT_EQ(MinMaxInt(3, 3).Random(), 3);
}

TEST(MinMaxIntTest, SumsAndDifferencesWrapAtThirtyTwoBits) {
    EXPECT_EQ(MinMaxInt(1, 2) - MinMaxInt(1, 1), MinMaxInt(0, 1));
    EXPECT_EQ((MinMaxInt(1, 2) + std::pair{3, 4}), MinMaxInt(4, 6));
    EXPECT_EQ((MinMaxInt(1, 2) - std::pair{3, 4}), MinMaxInt(-2, -2));
    // Each bound wraps on its own: INT_MAX + 1 becomes INT_MIN, and INT_MIN - 1 becomes INT_MAX.
    EXPECT_EQ(MinMaxInt(INT_MAX, INT_MIN) + MinMaxInt(1, -1), MinMaxInt(INT_MIN, INT_MAX));
    EXPECT_EQ(MinMaxInt(INT_MIN, 0).Distance(), INT_MIN);  // 2^31 wraps
    EXPECT_EQ(MinMaxInt(2, 9).Distance(), 7);
}

TEST(MinMaxTest, RangesAreAuthoredFieldTypesWithMinAndMax) {
    for (const engine::TypeInfo* type : {&MinMaxFloat::StaticType(), &MinMaxInt::StaticType()}) {
        SCOPED_TRACE(type->Name());
        EXPECT_EQ(type->Category(), engine::TypeCategory::Record);
        ASSERT_EQ(type->OwnFields().size(), 2u);
        EXPECT_EQ(type->OwnFields()[0]->Name(), "min");
        EXPECT_EQ(type->OwnFields()[1]->Name(), "max");
        // Compares pointers: looking a type up by name must return the very same type object, not
        // an equal one.
        EXPECT_EQ(engine::TypeRegistry::Find(type->Name()), type);
    }
    MinMaxInt src(3, 8), dst;
    // Copies through the type information rather than by assignment, so min and max must be bound
    // to the right members for 3 and 8 to arrive.
    engine::CopyFields(MinMaxInt::StaticType(), &dst, &src, nullptr);
    EXPECT_EQ(dst, src);
}
