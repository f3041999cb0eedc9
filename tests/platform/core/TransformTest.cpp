#include <gtest/gtest.h>

#include "support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {
void ExpectVec(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class Transforms : public ::testing::Test {
protected:
    TestWorld w;
    SceneObject& parent = w.World().CreateObject("parent");
    SceneObject& child = w.World().CreateObject("child", &parent.GetTransform());
};
}  // namespace

TEST_F(Transforms, WorldValuesComposeParentRotationScaleAndPosition) {
    Transform& p = parent.GetTransform();
    p.SetLocalPosition({10, 0, 0});
    p.SetLocalRotation(Quat::Euler(0, 90, 0));
    p.SetLocalScale({2, 2, 2});
    child.GetTransform().SetLocalPosition({0, 0, 1});
    ExpectVec(child.GetTransform().Position(), {12, 0, 0});
    ExpectVec(child.GetTransform().Forward(), {1, 0, 0});
    ExpectVec(child.GetTransform().LossyScale(), {2, 2, 2});
    child.GetTransform().SetPosition({10, 0, 4});
    ExpectVec(child.GetTransform().LocalPosition(), {-2, 0, 0});
    ExpectVec(p.InverseTransformPoint({10, 0, 4}), {-2, 0, 0});
    ExpectVec(p.TransformPoint({-2, 0, 0}), {10, 0, 4});
}

TEST_F(Transforms, ReparentKeepsWorldPlacementOrLocalValues) {
    Transform& p = parent.GetTransform();
    p.SetPosition({5, 0, 0});
    SceneObject& other = w.World().CreateObject("other");
    other.GetTransform().SetPosition({1, 2, 3});
    other.GetTransform().SetParent(&p, true);
    ExpectVec(other.GetTransform().Position(), {1, 2, 3});
    ExpectVec(other.GetTransform().LocalPosition(), {-4, 2, 3});
    SceneObject& third = w.World().CreateObject("third");
    third.GetTransform().SetPosition({1, 2, 3});
    third.GetTransform().SetParent(&p, false);
    ExpectVec(third.GetTransform().Position(), {6, 2, 3});
    // Children keep sibling order; cycles are refused.
    ASSERT_EQ(p.ChildCount(), 3);
    EXPECT_EQ(&p.GetChild(1)->Owner(), &other);
    EXPECT_EQ(third.GetTransform().SiblingIndex(), 2);
    p.SetParent(&child.GetTransform());
    EXPECT_EQ(p.Parent(), nullptr);
}

TEST_F(Transforms, LookAtPointsForwardAtTargetWithWorldUp) {
    Transform& t = parent.GetTransform();
    t.SetPosition({0, 0, 0});
    t.LookAt({0, 0, -5});
    ExpectVec(t.Forward(), {0, 0, -1});
    ExpectVec(t.Up(), {0, 1, 0});
    ExpectVec(t.Right(), {-1, 0, 0});
    Quat before = t.Rotation();
    t.LookAt({0, 0, 0});  // target at own position: unchanged
    EXPECT_EQ(t.Rotation(), before);
}

TEST_F(Transforms, VersionChangesForMovesAboveTheNode) {
    std::uint32_t v = child.GetTransform().Version();
    parent.GetTransform().SetPosition({1, 0, 0});
    EXPECT_NE(child.GetTransform().Version(), v);
    EXPECT_EQ(parent.GetTransform().Find("child"), &child.GetTransform());
    EXPECT_EQ(parent.GetTransform().Find("nope"), nullptr);
}
