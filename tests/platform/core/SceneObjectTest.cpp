/*
 * Checks how components and objects are found in a small tree, and which hooks run as parts of it
 * are switched on and off. An object counts as active only if its ancestors are too, so switching
 * off a also hides a1. Marker and its subclass Special give the searches a base and a derived
 * type. RecordingComponent writes to a static journal that outlives each test, so SetUp clears it.
 */
#include <gtest/gtest.h>

#include "support/TestWorld.h"

using namespace engine;
using testing_support::RecordingComponent;
using testing_support::TestWorld;

namespace {
class Marker : public Component {
    ENGINE_COMPONENT(Marker, Component)
public:
    int value = 0;
};
ENGINE_DEFINE_TYPE(Marker)

class Special : public Marker {
    // The second argument names the base type, which lets IsA and searches for Marker accept a
    // Special.
    ENGINE_COMPONENT(Special, Marker)
};
ENGINE_DEFINE_TYPE(Special)

class SceneObjects : public ::testing::Test {
protected:
    void SetUp() override { RecordingComponent::Journal().clear(); }
    // root { a { a1 }, b }
    TestWorld w;
    // Each object is built with the transform of one declared above it, so the order of these
    // members matters.
    SceneObject& root = w.World().CreateObject("root");
    SceneObject& a = w.World().CreateObject("a", &root.GetTransform());
    SceneObject& a1 = w.World().CreateObject("a1", &a.GetTransform());
    SceneObject& b = w.World().CreateObject("b", &root.GetTransform());
};
}  // namespace

TEST_F(SceneObjects, ComponentsInChildrenAreDepthFirstAndSkipInactiveUnlessAsked) {
    // Components are added in the order b, a1, a, so the expected order a, a1, b can come only
    // from walking the tree.
    Marker& mb = b.AddComponent<Marker>();
    Marker& ma1 = a1.AddComponent<Marker>();
    Special& sa = a.AddComponent<Special>();
    EXPECT_EQ(root.GetComponentsInChildren<Marker>(), (std::vector<Marker*>{&sa, &ma1, &mb}));
    EXPECT_EQ(root.GetComponentInChildren<Marker>(), &sa);
    a.SetActive(false);
    EXPECT_EQ(root.GetComponentsInChildren<Marker>(), (std::vector<Marker*>{&mb}));
    EXPECT_EQ(root.GetComponentsInChildren<Marker>(true).size(), 3u);
    // The Special sits on a, which is inactive, so the upward search finds it only when asked to
    // include inactive objects.
    EXPECT_EQ(a1.GetComponentInParent<Special>(), nullptr);
    EXPECT_EQ(a1.GetComponentInParent<Special>(true), &sa);
    a.SetActive(true);
    // The upward search begins at the object itself, so its own Marker comes before the one on its
    // parent.
    EXPECT_EQ(a1.GetComponentsInParent<Marker>(), (std::vector<Marker*>{&ma1, &sa}));
    EXPECT_EQ(a.GetComponent<Special>(), &sa);
    EXPECT_EQ(b.GetComponent<Special>(), nullptr);
}

TEST_F(SceneObjects, ActiveInHierarchyFollowsAncestorsAndRunsEnableHooks) {
    a1.AddComponent<RecordingComponent>();
    RecordingComponent::Journal().clear();
    root.SetActive(false);
    EXPECT_FALSE(a1.ActiveInHierarchy());
    // Switching off an ancestor changes the state in the hierarchy but leaves the object's own
    // flag alone, so it comes back with root.
    EXPECT_TRUE(a1.ActiveSelf());
    root.SetActive(true);
    EXPECT_TRUE(a1.ActiveInHierarchy());
    EXPECT_EQ(RecordingComponent::Journal(), (std::vector<std::string>{"a1:disable", "a1:enable"}));
}

TEST_F(SceneObjects, ComponentOnInactiveObjectIsCreatedWhenFirstActivated) {
    a.SetActive(false);
    // a1 is active itself but its parent is not, so even the create hook is held back until a is
    // switched on.
    a1.AddComponent<RecordingComponent>();
    EXPECT_TRUE(RecordingComponent::Journal().empty());
    w.Step();
    EXPECT_TRUE(RecordingComponent::Journal().empty());
    a.SetActive(true);
    w.Step();
    EXPECT_EQ(RecordingComponent::Journal(),
              (std::vector<std::string>{"a1:create", "a1:enable", "a1:start", "a1:physics", "a1:frame"}));
}

TEST_F(SceneObjects, SwitchedOffComponentGetsNoHooksAndStartsWhenSwitchedOn) {
    auto& c = a.AddComponent<RecordingComponent>();
    c.SetEnabled(false);
    // Drops the hooks recorded while adding and switching off. Creation is already done, so
    // switching on later brings enable and start but no second create.
    RecordingComponent::Journal().clear();
    w.Step(3);
    EXPECT_TRUE(RecordingComponent::Journal().empty());
    c.SetEnabled(true);
    w.Step();
    EXPECT_EQ(RecordingComponent::Journal(),
              (std::vector<std::string>{"a:enable", "a:start", "a:physics", "a:frame"}));
}

TEST_F(SceneObjects, FindByNameTagAndTypeSeeOnlyActiveObjects) {
    b.SetTag("Enemy");
    a1.SetTag("Enemy");
    EXPECT_EQ(w.World().Find("a1"), &a1);
    // a1 comes first although b was tagged first, so the order of tagging does not count.
    EXPECT_EQ(w.World().FindAllWithTag("Enemy"), (std::vector<SceneObject*>{&a1, &b}));
    Marker& m = b.AddComponent<Marker>();
    Marker& off = a1.AddComponent<Marker>();
    // A switched-off component is left out of the search even though its object is still active.
    off.SetEnabled(false);
    EXPECT_EQ(w.World().FindAll<Marker>(), (std::vector<Marker*>{&m}));
    EXPECT_EQ(w.World().FindAll<Marker>(true).size(), 2u);
    a.SetActive(false);
    EXPECT_EQ(w.World().Find("a1"), nullptr);
    EXPECT_EQ(w.World().FindAllWithTag("Enemy"), (std::vector<SceneObject*>{&b}));
}

TEST_F(SceneObjects, TypesKnowNamesBasesAndCanBeAddedByType) {
    const TypeInfo* t = TypeRegistry::Find("Special");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->IsA(Marker::StaticType()));
    EXPECT_TRUE(t->IsA(Component::StaticType()));
    EXPECT_FALSE(Marker::StaticType().IsA(*t));
    Component* c = b.AddComponent(*t);
    ASSERT_NE(c, nullptr);
    // The pointer has the base type Component, but the object behind it is a Special, so the
    // search for Marker below finds it.
    EXPECT_EQ(&c->Type(), t);
    EXPECT_EQ(b.GetComponent<Marker>(), c);
}
