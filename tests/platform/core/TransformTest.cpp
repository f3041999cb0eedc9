/*
 * Tests how parent and child transforms combine into world placement, and how version counters
 * tell readers that a cached world value is out of date. The fixture gives each test a fresh
 * parent with one child. Placement tests set local or world values and compare the results with
 * hand-worked positions. Version tests read a counter, make a change and read again; the order
 * matters, because each read sets the point from which the next change is judged.
 */
#include <gtest/gtest.h>

#include <functional>

#include "support/TestWorld.h"
#include "support/VectorExpect.h"

using namespace engine;
using testing_support::TestWorld;

namespace {
class Transforms : public ::testing::Test {
protected:
    TestWorld w;
    SceneObject& parent = w.World().CreateObject("parent");
    // Passing the parent's transform makes this a child from the start, so the parent has to be
    // declared above it.
    SceneObject& child = w.World().CreateObject("child", &parent.GetTransform());
};
}  // namespace

TEST_F(Transforms, WorldValuesComposeParentRotationScaleAndPosition) {
    Transform& p = parent.GetTransform();
    p.SetLocalPosition({10, 0, 0});
    p.SetLocalRotation(Quat::Euler(0, 90, 0));
    p.SetLocalScale({2, 2, 2});
    child.GetTransform().SetLocalPosition({0, 0, 1});
    // The child's local (0, 0, 1) is scaled to (0, 0, 2), turned 90 degrees about y to (2, 0, 0),
    // then moved by (10, 0, 0) to give (12, 0, 0).
    EXPECT_VEC3_NEAR(child.GetTransform().Position(), (engine::Vec3{12, 0, 0}), 1e-4f);
    EXPECT_VEC3_NEAR(child.GetTransform().Forward(), (engine::Vec3{1, 0, 0}), 1e-4f);
    EXPECT_VEC3_NEAR(child.GetTransform().LossyScale(), (engine::Vec3{2, 2, 2}), 1e-4f);
    child.GetTransform().SetPosition({10, 0, 4});
    // Setting a world position runs the same steps backwards: (10, 0, 4) less the parent's
    // position is (0, 0, 4), undoing the turn gives (-4, 0, 0), and dividing by the scale of 2
    // gives (-2, 0, 0).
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
    // Passing true keeps the world position, so the local one is recomputed: (1, 2, 3) - (5, 0, 0)
    // = (-4, 2, 3).
    EXPECT_VEC3_NEAR(other.GetTransform().LocalPosition(), (engine::Vec3{-4, 2, 3}), 1e-4f);
    SceneObject& third = w.World().CreateObject("third");
    third.GetTransform().SetPosition({1, 2, 3});
    third.GetTransform().SetParent(&p, false);
    // Passing false keeps the local values instead, so the object shifts by its new parent's
    // position, from x = 1 to 1 + 5 = 6.
    EXPECT_VEC3_NEAR(third.GetTransform().Position(), (engine::Vec3{6, 2, 3}), 1e-4f);
    // Children keep sibling order; cycles are refused.
    ASSERT_EQ(p.ChildCount(), 3);
    EXPECT_EQ(&p.GetChild(1)->Owner(), &other);
    // The fixture's child holds index 0, so the two objects attached here follow at 1 and 2 in the
    // order they were added.
    EXPECT_EQ(third.GetTransform().SiblingIndex(), 2);
    p.SetParent(&child.GetTransform());
    // The parent was asked to go under its own child. The request leaves it a root, since a loop
    // would give a walk up the parents no end.
    EXPECT_EQ(p.Parent(), nullptr);
}

TEST_F(Transforms, LookAtPointsForwardAtTargetWithWorldUp) {
    Transform& t = parent.GetTransform();
    t.SetPosition({0, 0, 0});
    t.LookAt({0, 0, -5});
    EXPECT_VEC3_NEAR(t.Forward(), (engine::Vec3{0, 0, -1}), 1e-4f);
    EXPECT_VEC3_NEAR(t.Up(), (engine::Vec3{0, 1, 0}), 1e-4f);
    // Facing -z with y up is a half turn about y, which also swings the right axis from +x to -x.
    EXPECT_VEC3_NEAR(t.Right(), (engine::Vec3{-1, 0, 0}), 1e-4f);
    Quat before = t.Rotation();
    t.LookAt({0, 0, 0});  // target at own position: unchanged
    // A target at the object's own position gives no direction to face, so the rotation must stay
    // exactly as it was, not merely close to it.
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
    // Compares the three nodes with their last seen versions, then stores the new ones, so the
    // next call judges only what happened after this one.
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
    // Taking a new baseline here means the root's second move must show at the child by itself;
    // the first move can no longer account for the difference.
    cv = c.Version();
    p.SetPosition({5, 0, 0});
    expectAllMoved("a move after reading the child alone");

    // Several unread moves leave the right placement.
    p.SetPosition({6, 0, 0});
    c.SetLocalPosition({0, 0, 1});
    p.SetPosition({7, 0, 0});
    g.SetLocalPosition({0, 0, 2});
    // The child sits at (7, 0, 1), and its quarter turn takes the grandchild's local (0, 0, 2) to
    // (2, 0, 0), which adds up to (9, 0, 1).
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

TEST_F(Transforms, RotationScaleVersionMovesWithEveryTurnOrRescaleAtOrAboveAndNotWithMoves) {
    // Readers cache what follows from the world rotation and scale by this version, so every
    // change of either since a read must show in the next read, and a move must not.
    Transform& p = parent.GetTransform();
    Transform& c = child.GetTransform();
    // One change together with whether the rotation-scale version of the parent and of the child
    // is expected to differ afterwards.
    struct Case {
        const char* what;
        std::function<void()> change;
        bool parentTurns, childTurns;
    };
    // The cases run in order on the same two transforms, so each starts from the state the one
    // before left behind. Reordering them or repeating a value can change what a case tests.
    const Case cases[] = {
        {"the parent moved",
         [&] {
             p.SetPosition({1, 2, 3});
         },
         false, false},
        {"the child moved",
         [&] {
             c.SetLocalPosition({0, 1, 0});
         },
         false, false},
        {"the parent turned", [&] { p.SetRotation(Quat::Euler(0, 90, 0)); }, true, true},
        {"the child rescaled",
         [&] {
             c.SetLocalScale({2, 2, 2});
         },
         false, true},
        {"the parent moved and turned",
         [&] {
             p.SetPositionAndRotation({0, 0, 1}, Quat::Euler(10, 0, 0));
         },
         true, true},
        {"the parent turned twice, read by no one between",
         [&] {
             p.SetLocalRotation(Quat::Euler(0, 0, 30));
             p.SetLocalRotation(Quat::Euler(0, 0, 40));
         },
         true, true},
        {"the parent turned, only the parent read, then moved",
         [&] {
             p.SetLocalRotation(Quat::Euler(0, 0, 50));
             (void)p.Rotation();
             // The child has not been read since the turn, so this later move must not hide the
             // turn from it, even though the parent's own rotation was already read.
             p.SetLocalPosition({4, 0, 0});
         },
         true, true},
        {"the child re-parented to the root", [&] { c.SetParent(nullptr); }, false, true},
    };
    for (const Case& k : cases) {
        // Both versions are read just before the change, so a difference afterwards can only come
        // from this case.
        const std::uint32_t pv = p.RotationScaleVersion(), cv = c.RotationScaleVersion();
        const Quat rotation = c.Rotation();
        k.change();
        EXPECT_EQ(p.RotationScaleVersion() != pv, k.parentTurns) << k.what;
        EXPECT_EQ(c.RotationScaleVersion() != cv, k.childTurns) << k.what;
        // An unchanged version promises readers that their cached rotation still holds, so the
        // rotation itself is compared exactly.
        if (!k.childTurns) EXPECT_EQ(c.Rotation(), rotation) << k.what;
    }
    // A root's world values are its local ones, whichever parts were marked (the parent was
    // last moved after a turn that was read).
    EXPECT_EQ(p.Rotation(), p.LocalRotation());
    EXPECT_EQ(p.Position(), p.LocalPosition());
    // The last case detached the child, so it is a root by now and the same rule applies to it.
    EXPECT_EQ(c.Rotation(), c.LocalRotation());
    EXPECT_EQ(c.LossyScale(), c.LocalScale());
}

TEST_F(Transforms, ParentChangesCountEveryReparenting) {
    Transform& c = child.GetTransform();
    // The counter is static and shared by all transforms, so the test compares it with an earlier
    // reading and not with a fixed number.
    const std::uint32_t before = Transform::ParentChanges();
    c.SetParent(nullptr);
    EXPECT_NE(Transform::ParentChanges(), before);
    const std::uint32_t detached = Transform::ParentChanges();
    c.SetParent(&parent.GetTransform(), false);
    EXPECT_NE(Transform::ParentChanges(), detached);
}
