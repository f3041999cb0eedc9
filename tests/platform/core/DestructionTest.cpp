/*
 * Checks when objects and components really go away after a destroy request, and which hooks run
 * on the way. Destroy only makes the request; the tests then step the world and look at the result
 * through Ref handles, Find and the shared journal of RecordingComponent. Two helper components
 * interfere from inside their hooks, one by creating an object and one by releasing its children.
 * Both are tried in a normal destroy and in a scene change, where what they leave behind must go
 * too.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "support/TestWorld.h"

using namespace engine;
using testing_support::RecordingComponent;
using testing_support::TestWorld;

namespace {
/// Clones a leftover object in its destroy hook, like a projectile leaving a hit effect.
class LeavesEffect : public Component {
    ENGINE_COMPONENT(LeavesEffect, Component)
public:
    void OnDestroy() override { Engine::Get().GetWorld().CreateObject("effect"); }
};
ENGINE_DEFINE_TYPE(LeavesEffect)

/// Lets its children go when it is switched off, like a projectile releasing its trails.
class ReleasesChildren : public Component {
    ENGINE_COMPONENT(ReleasesChildren, Component)
public:
    void OnDisable() override {
        // Takes child 0 again and again because each release shortens the list, so a counting
        // index would skip children. The true argument keeps the child's place in the world.
        Transform& t = GetTransform();
        while (t.ChildCount() > 0) t.GetChild(0)->SetParent(nullptr, true);
    }
};
ENGINE_DEFINE_TYPE(ReleasesChildren)

class Destruction : public ::testing::Test {
protected:
    // The journal is static and outlives a test, so entries from an earlier one have to be
    // cleared.
    void SetUp() override { RecordingComponent::Journal().clear(); }
    TestWorld w{0.1f};
};
}  // namespace

TEST_F(Destruction, DelayedDestroyWaitsScaledSeconds) {
    SceneObject& o = w.World().CreateObject("o");
    // The handle turns false once the object is gone, when the plain reference o may no longer be
    // used.
    Ref<SceneObject> r(o);
    // Frames last 0.1 s, so 0.2 s after two steps is still too early and 0.3 s after the third is
    // past the delay.
    w.World().Destroy(o, 0.25f);
    w.Step(2);
    EXPECT_TRUE(r);
    w.Step(1);
    EXPECT_FALSE(r);
}

TEST_F(Destruction, DestroyingAComponentLeavesTheObject) {
    SceneObject& o = w.World().CreateObject("o");
    auto& c = o.AddComponent<RecordingComponent>();
    w.Step();
    RecordingComponent::Journal().clear();
    w.World().Destroy(c);
    w.Step();
    // This is a copy, which allows the size check at the end to show that the journal has not
    // grown since.
    auto j = RecordingComponent::Journal();
    ASSERT_GE(j.size(), 3u);
    // The component still gets its frame hook in the step that removes it, and is then disabled
    // before it is destroyed.
    EXPECT_EQ(std::vector<std::string>(j.end() - 3, j.end()),
              (std::vector<std::string>{"o:frame", "o:disable", "o:destroy"}));
    EXPECT_EQ(o.GetComponent<RecordingComponent>(), nullptr);
    w.Step();
    EXPECT_EQ(RecordingComponent::Journal().size(), j.size());
}

TEST_F(Destruction, ChildrenGoWithTheirParentAndDoubleDestroyIsHarmless) {
    SceneObject& p = w.World().CreateObject("p");
    SceneObject& c = w.World().CreateObject("c", &p.GetTransform());
    c.AddComponent<RecordingComponent>();
    Ref<SceneObject> rc(c);
    // Three requests are made before any step, the last for a child that is already going with its
    // parent.
    w.World().Destroy(p);
    w.World().Destroy(p);
    w.World().Destroy(c);
    w.Step();
    EXPECT_FALSE(rc);
    EXPECT_EQ(RecordingComponent::Journal().back(), "c:destroy");
}

TEST_F(Destruction, ObjectsMadeByDestroyHooksDuringUnloadGoWithTheScene) {
    w.engine.GetScenes().SetBuildList({"A", "B"});
    w.engine.GetScenes().Register(
        "A", [](Engine& e) { e.GetWorld().CreateObject("shell").AddComponent<LeavesEffect>(); });
    w.engine.GetScenes().Register("B", [](Engine& e) { e.GetWorld().CreateObject("fresh"); });
    ASSERT_TRUE(w.engine.GetScenes().LoadNow("A"));
    // Load leaves the change to the next step, while LoadNow has already made scene A current. The
    // destroy hook in A therefore runs during that step, and its "effect" must not survive into B.
    ASSERT_TRUE(w.engine.GetScenes().Load("B"));
    w.Step();
    EXPECT_EQ(w.World().Find("effect"), nullptr);
    EXPECT_NE(w.World().Find("fresh"), nullptr);
    // Outside an unload, an object made by a destroy hook stays.
    SceneObject& shell = w.World().CreateObject("shell2");
    shell.AddComponent<LeavesEffect>();
    w.World().Destroy(shell);
    w.Step();
    EXPECT_NE(w.World().Find("effect"), nullptr);
}

TEST_F(Destruction, ChildReleasedByItsParentsDisableHookOutlivesTheParent) {
    SceneObject& p = w.World().CreateObject("p");
    p.AddComponent<ReleasesChildren>();
    p.GetTransform().SetPosition({1, 2, 3});
    SceneObject& c = w.World().CreateObject("c", &p.GetTransform());
    c.AddComponent<RecordingComponent>();
    SceneObject& grandchild = w.World().CreateObject("g", &c.GetTransform());
    Ref<SceneObject> rp(p), rc(c), rg(grandchild);
    w.Step();
    RecordingComponent::Journal().clear();
    w.World().Destroy(p);
    w.Step();
    EXPECT_FALSE(rp);
    ASSERT_TRUE(rc);
    EXPECT_TRUE(rg);
    // The request on the parent had covered the child too, so its release must also withdraw that.
    EXPECT_FALSE(c.IsDestroyRequested());
    EXPECT_EQ(c.GetTransform().Parent(), nullptr);
    // The child sat at its parent's origin, so its kept world position equals the parent's.
    EXPECT_EQ(c.GetTransform().Position(), (Vec3{1, 2, 3}));
    EXPECT_EQ(w.World().Find("c"), &c);
    // It was never switched off and keeps receiving its hooks.
    const auto& journal = RecordingComponent::Journal();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "c:disable"), 0);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "c:destroy"), 0);
    w.Step();
    // The journal is held by reference, so this entry comes from the step just made.
    EXPECT_EQ(journal.back(), "c:frame");
}

TEST_F(Destruction, ChildReleasedDuringUnloadGoesWithTheScene) {
    w.engine.GetScenes().SetBuildList({"A", "B"});
    w.engine.GetScenes().Register("A", [](Engine& e) {
        SceneObject& p = e.GetWorld().CreateObject("holder");
        p.AddComponent<ReleasesChildren>();
        e.GetWorld().CreateObject("released", &p.GetTransform());
    });
    w.engine.GetScenes().Register("B", [](Engine& e) { e.GetWorld().CreateObject("fresh"); });
    ASSERT_TRUE(w.engine.GetScenes().LoadNow("A"));
    ASSERT_TRUE(w.engine.GetScenes().Load("B"));
    w.Step();
    EXPECT_EQ(w.World().Find("released"), nullptr);
    // The one root left is "fresh"; a released child that survived would make it two.
    EXPECT_EQ(w.World().SceneRoots().size(), 1u);
}
