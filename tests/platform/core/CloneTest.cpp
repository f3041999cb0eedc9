/*
 * Checks what a clone takes over from its template: registered field values, child objects,
 * references and placement. The fixture builds a template with one child and a Turret whose fields
 * cover plain values, an enum, references and a list of records. References to something inside
 * the template tree must point to the clone's counterpart, while references to anything outside
 * stay as they are. The remaining tests cover placement under a parent and the delay of creation
 * hooks on an inactive clone.
 */
#include <gtest/gtest.h>

#include "support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

enum class Size { Small = 0, Big = 2 };
const EnumInfo& DescribeEnum(Size) {
    // The values are listed explicitly because they are not consecutive: Big is 2, not 1.
    static const EnumInfo info{"Size", {{"Small", 0}, {"Big", 2}}};
    return info;
}

// A record with a reference of its own, held in a vector by Turret, so re-pointing has to reach
// inside list elements.
struct Wave {
    ENGINE_RECORD(Wave)
public:
    int count = 0;
    Ref<SceneObject> kind;
    static void Describe(TypeBuilder<Wave>& t) { t.Field("count", &Wave::count).Field("kind", &Wave::kind); }
};
ENGINE_DEFINE_TYPE(Wave)

class Turret : public Component {
    ENGINE_COMPONENT(Turret, Component)
public:
    float range = 1;
    std::string label;
    Size size = Size::Small;
    Vec3 offset;
    Color tint;
    Ref<SceneObject> barrel;   // inside the tree: re-pointed
    Ref<SceneObject> outside;  // outside the tree: kept
    Ref<Turret> self;          // component inside the tree
    std::vector<Wave> waves;
    int runtimeShots = 0;  // not registered: starts at its default
    bool createdWithRange = false;

    // Remembers whether the template's 7 was already in place when the hook ran. With the default
    // range of 1 it would stay false.
    void OnCreate() override { createdWithRange = range == 7; }

    // Cloning carries over the fields registered here. A new field that clones should inherit must
    // be added to this list.
    static void Describe(TypeBuilder<Turret>& t) {
        t.Field("range", &Turret::range)
            .Field("label", &Turret::label)
            .Field("size", &Turret::size)
            .Field("offset", &Turret::offset)
            .Field("tint", &Turret::tint)
            .Field("barrel", &Turret::barrel)
            .Field("outside", &Turret::outside)
            .Field("self", &Turret::self)
            .Field("waves", &Turret::waves);
    }
};
ENGINE_DEFINE_TYPE(Turret)

class Clones : public ::testing::Test {
protected:
    Clones() {
        tmpl.GetTransform().SetLocalPosition({1, 0, 0});
        tmpl.GetTransform().SetLocalRotation(Quat::Euler(0, 90, 0));
        barrel.GetTransform().SetLocalPosition({0, 1, 0});
        Turret& t = tmpl.AddComponent<Turret>();
        t.range = 7;
        t.label = "cannon";
        t.size = Size::Big;
        t.offset = {1, 2, 3};
        t.tint = Color::Red();
        t.barrel = &barrel;
        t.outside = &scenery;
        t.self = &t;
        // One element refers into the tree and one outside it, so both rules are tested within the
        // list.
        t.waves = {{3, &barrel}, {5, &scenery}};
        // Differs from the default of 0, so a copy made by mistake would show.
        t.runtimeShots = 99;
    }
    // Members are initialised in this order, before the constructor body runs: the world first,
    // then the template, then the barrel that needs the template's transform as its parent.
    TestWorld w;
    SceneObject& scenery = w.World().CreateObject("scenery");
    SceneObject& tmpl = w.World().CreateTemplate("Cannon");
    SceneObject& barrel = w.World().CreateObject("barrel", &tmpl.GetTransform());
};

}  // namespace

TEST_F(Clones, RegisteredFieldsAreCopiedAndInnerReferencesRepointed) {
    SceneObject& c = w.World().Clone(tmpl, Vec3{0, 0, 5}, Quat::Identity());
    Turret* t = c.GetComponent<Turret>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->range, 7);
    EXPECT_EQ(t->label, "cannon");
    EXPECT_EQ(t->size, Size::Big);
    EXPECT_EQ(t->offset, (Vec3{1, 2, 3}));
    EXPECT_EQ(t->tint, Color::Red());
    EXPECT_EQ(t->runtimeShots, 0);
    EXPECT_TRUE(t->createdWithRange) << "fields are copied before creation hooks";
    SceneObject* cloneBarrel = &c.GetTransform().GetChild(0)->Owner();
    EXPECT_EQ(t->barrel.Get(), cloneBarrel);
    EXPECT_EQ(t->outside.Get(), &scenery);
    EXPECT_EQ(t->self.Get(), t);
    ASSERT_EQ(t->waves.size(), 2u);
    EXPECT_EQ(t->waves[0].kind.Get(), cloneBarrel);
    EXPECT_EQ(t->waves[1].count, 5);
    EXPECT_EQ(c.GetName(), "Cannon-clone");
    EXPECT_EQ(cloneBarrel->GetName(), "barrel");
    EXPECT_FALSE(c.IsTemplate());
    EXPECT_TRUE(c.ActiveInHierarchy());
}

TEST_F(Clones, PlacementUnderParentUsesLocalValuesOrKeepsWorld) {
    SceneObject& parent = w.World().CreateObject("parent");
    parent.GetTransform().SetPosition({10, 0, 0});
    ClonePlacement local;
    local.parent = &parent.GetTransform();
    SceneObject& a = w.World().Clone(tmpl, local);
    EXPECT_EQ(a.GetTransform().Parent(), &parent.GetTransform());
    // The template's local x of 1 is kept under a parent at 10, giving 11 in the world.
    EXPECT_NEAR(a.GetTransform().Position().x, 11, 1e-5f);
    ClonePlacement world = local;
    world.keepWorld = true;
    SceneObject& b = w.World().Clone(tmpl, world);
    EXPECT_NEAR(b.GetTransform().Position().x, 1, 1e-5f);
    // Keeping the world position of 1 under a parent at 10 needs a local x of 1 - 10 = -9.
    EXPECT_NEAR(b.GetTransform().LocalPosition().x, -9, 1e-5f);
    // An explicit position and rotation are world values even with a parent, and they replace the
    // template's own 90 degree turn.
    SceneObject& c = w.World().Clone(tmpl, Vec3{3, 3, 3}, Quat::Identity(), &parent.GetTransform());
    EXPECT_NEAR(c.GetTransform().Position().y, 3, 1e-5f);
    EXPECT_NEAR(Quat::Angle(c.GetTransform().Rotation(), Quat::Identity()), 0, 1e-3f);
}

TEST_F(Clones, InactiveTemplateRootGivesInactiveCloneWithoutCreationHooks) {
    tmpl.SetActive(false);
    SceneObject& c = w.World().Clone(tmpl);
    Turret* t = c.GetComponent<Turret>();
    EXPECT_FALSE(c.ActiveInHierarchy());
    EXPECT_FALSE(t->IsCreated());
    // The first activation runs the creation hook, which still finds the copied range.
    c.SetActive(true);
    EXPECT_TRUE(t->IsCreated());
    EXPECT_TRUE(t->createdWithRange);
}
