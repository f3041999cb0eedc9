/*
 * Checks that a Ref is weak: it compares by identity, converts to a base type and reads empty once
 * its target is destroyed. Destruction happens during Step, so the tests step after Destroy before
 * they look.
 */
#include <gtest/gtest.h>

#include "support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

TEST(Objects, InstanceIdsAreUniqueAndRefsReadEmptyAfterDestruction) {
    TestWorld w;
    SceneObject& a = w.World().CreateObject("a");
    SceneObject& b = w.World().CreateObject("b");
    EXPECT_NE(a.GetInstanceId(), b.GetInstanceId());
    Ref<SceneObject> ra(a), rb(b), none;
    EXPECT_TRUE(none == nullptr);
    EXPECT_FALSE(ra == rb);
    EXPECT_TRUE(ra == Ref<SceneObject>(a));
    w.World().Destroy(a);
    w.Step();
    EXPECT_TRUE(ra == nullptr);
    EXPECT_EQ(ra.Get(), nullptr);
    // A new object may reuse the slot but never the reference.
    SceneObject& c = w.World().CreateObject("c");
    EXPECT_EQ(ra.Get(), nullptr);
    EXPECT_TRUE(Ref<SceneObject>(c));
    EXPECT_TRUE(rb);
}

TEST(Objects, RefOfBaseTypeConvertsAndStaysWeak) {
    TestWorld w;
    SceneObject& a = w.World().CreateObject("a");
    auto& rc = a.AddComponent<testing_support::RecordingComponent>();
    Ref<Component> base = Ref<testing_support::RecordingComponent>(rc);
    EXPECT_EQ(base.Get(), &rc);
    // Only the component goes; its object lives on, so a can still be asked for its list.
    w.World().Destroy(rc);
    w.Step();
    EXPECT_FALSE(base);
    EXPECT_EQ(a.Components().size(), 0u);
}
