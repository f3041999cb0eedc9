/*
 * Checks that an object created under a moved and scaled parent starts with an identity local
 * transform instead of keeping the world origin.
 */
#include <gtest/gtest.h>

#include "support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

TEST(CreateUnderParent, AChildCreatedUnderAPlacedParentSitsAtTheParentsOrigin) {
    TestWorld w;
    SceneObject& parent = w.World().CreateObject("parent");
    parent.GetTransform().SetPosition({5, 2, 3});
    parent.GetTransform().SetLocalScale({2, 2, 2});
    SceneObject& child = w.World().CreateObject("child", &parent.GetTransform());
    EXPECT_EQ(child.GetTransform().Position(), (Vec3{5, 2, 3}));
    EXPECT_EQ(child.GetTransform().LossyScale(), (Vec3{2, 2, 2}));
    // The parent's scale doubles the local offset: 5 + 2 * 1 = 7.
    EXPECT_EQ(child.GetTransform().TransformPoint({1, 0, 0}), (Vec3{7, 2, 3}));
}
