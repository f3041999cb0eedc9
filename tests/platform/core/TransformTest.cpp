#include <gtest/gtest.h>

#include "support/TestWorld.h"
#include "support/VectorExpect.h"

using namespace engine;
using testing_support::TestWorld;

namespace {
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
    EXPECT_VEC3_NEAR(child.GetTransform().Position(), (engine::Vec3{12, 0, 0}), 1e-4f);
    EXPECT_VEC3_NEAR(child.GetTransform().Forward(), (engine::Vec3{1, 0, 0}), 1e-4f);
    EXPECT_VEC3_NEAR(child.GetTransform().LossyScale(), (engine::Vec3{2, 2, 2}), 1e-4f);
    child.GetTransform().SetPosition({10, 0, 4});
    EXPECT_VEC3_NEAR(child.GetTransform().LocalPosition(), (engine::Vec3{-2, 0, 0}), 1e-4f);
    EXPECT_VEC3_NEAR(p.InverseTransformPoint({10, 0, 4}), (engine::Vec3{-2, 0, 0}), 1e-4f);
    EXPECT_VEC3_NEAR(p.TransformPoint({-2, 0, 0}), (engine::Vec3{10, 0, 4}), 1e-4f);
}

TEST_F(Transforms, ReparentKeepsWorldPlacementOrLocalValues) {
    Transform& p = parent.GetTransform();
    p.SetPosition({5, 0, 0});
    SceneObject& other = w.World().CreateObject("other");
    other.GetTransform().SetPosition({1, 2, 3});
    other.GetTransform().SetParent(&p, true);
    EXPECT_VEC3_NEAR(other.GetTransform().Position(), (engine::Vec3{1, 2, 3}), 1e-4f);
    EXPECT_VEC3_NEAR(other.GetTransform().LocalPosition(), (engine::Vec3{-4, 2, 3}), 1e-4f);
    SceneObject& third = w.World().CreateObject("third");
    third.GetTransform().SetPosition({1, 2, 3});
    third.GetTransform().SetParent(&p, false);
    EXPECT_VEC3_NEAR(third.GetTransform().Position(), (engine::Vec3{6, 2, 3}), 1e-4f);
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
    EXPECT_VEC3_NEAR(t.Forward(), (engine::Vec3{0, 0, -1}), 1e-4f);
    EXPECT_VEC3_NEAR(t.Up(), (engine::Vec3{0, 1, 0}), 1e-4f);
    EXPECT_VEC3_NEAR(t.Right(), (engine::Vec3{-1, 0, 0}), 1e-4f);
    Quat before = t.Rotation();
    t.LookAt({0, 0, 0});  // target at own position: unchanged
    EXPECT_EQ(t.Rotation(), before);
}

TEST_F(Transforms, EveryMoveSinceAVersionWasReadShowsInTheNextReadWhateverWasReadBetween) {
    // Marking stops at a node that is dirty already, so the version is what tells readers: each
    // step below moves something and must leave every node's next Version() unlike its last.
    SceneObject& grandchild = w.World().CreateObject("grandchild", &child.GetTransform());
    Transform& p = parent.GetTransform();
    Transform& c = child.GetTransform();
    Transform& g = grandchild.GetTransform();
    std::uint32_t pv = p.Version(), cv = c.Version(), gv = g.Version();
    auto expectAllMoved = [&](const char* what) {
        EXPECT_NE(p.Version(), pv) << what;
        EXPECT_NE(c.Version(), cv) << what;
        EXPECT_NE(g.Version(), gv) << what;
        pv = p.Version();
        cv = c.Version();
        gv = g.Version();
    };
    p.SetPosition({1, 0, 0});
    p.SetPosition({2, 0, 0});  // moved twice, read by no one between
    expectAllMoved("two moves of the root");
    p.SetPosition({3, 0, 0});
    c.SetLocalRotation(Quat::Euler(0, 90, 0));
    expectAllMoved("a move above, then one at the child");

    // Only the child's version is read: the root's next move must still reach the grandchild.
    p.SetPosition({4, 0, 0});
    EXPECT_NE(c.Version(), cv);
    cv = c.Version();
    p.SetPosition({5, 0, 0});
    expectAllMoved("a move after reading the child alone");

    // Several unread moves leave the right placement.
    p.SetPosition({6, 0, 0});
    c.SetLocalPosition({0, 0, 1});
    p.SetPosition({7, 0, 0});
    g.SetLocalPosition({0, 0, 2});
    EXPECT_VEC3_NEAR(g.Position(), (engine::Vec3{9, 0, 1}), 1e-4f);  // the child turned 90 degrees about y
    EXPECT_VEC3_NEAR(c.Position(), (engine::Vec3{7, 0, 1}), 1e-4f);
}

TEST_F(Transforms, VersionChangesForMovesAboveTheNode) {
    std::uint32_t v = child.GetTransform().Version();
    parent.GetTransform().SetPosition({1, 0, 0});
    EXPECT_NE(child.GetTransform().Version(), v);
    EXPECT_EQ(parent.GetTransform().Find("child"), &child.GetTransform());
    EXPECT_EQ(parent.GetTransform().Find("nope"), nullptr);
}
