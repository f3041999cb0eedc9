#pragma once
// Vector comparisons for tests: component-wise within a tolerance, both vectors in the message.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/math/Vector.h"

namespace testing_support {

inline ::testing::AssertionResult Vec3Near(const char* aText, const char* bText, const char*, engine::Vec3 a,
                                           engine::Vec3 b, float eps) {
    auto off = [eps](float x, float y) { return !(std::abs(x - y) <= eps); };
    if (!off(a.x, b.x) && !off(a.y, b.y) && !off(a.z, b.z)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << aText << " = (" << a.x << ", " << a.y << ", " << a.z << ") is not within " << eps << " of "
           << bText << " = (" << b.x << ", " << b.y << ", " << b.z << ")";
}

}  // namespace testing_support

/// Every component of `a` within `eps` of `b`'s.
#define EXPECT_VEC3_NEAR(a, b, eps) EXPECT_PRED_FORMAT3(::testing_support::Vec3Near, a, b, eps)
