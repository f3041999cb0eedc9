#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "PhysicsProbe.h"

using namespace engine;
using physics_test::PhysicsFixture;

namespace {

class RayCast : public ::testing::Test, public PhysicsFixture {
protected:
    // Along +z from the origin: a trigger sphere at z 5 (layer 3), a box face at z 9, a
    // sphere at z 20 (layer 1).
    void SetUp() override {
        // Its surface is met at z 4, the box's at 9 and the far sphere's at 19; the distances in
        // the tests come from these.
        Sphere("trigger", {0, 0, 5}, 1, true).SetLayer(3);
        Box("box", {0, 0, 10}, {2, 2, 2}, false);
        Sphere("far", {0, 0, 20}, 1, false).SetLayer(1);
    }
    // Gives the name of the nearest hit's object, or "none", which no object here is called.
    std::string FirstHit(float maxDistance, LayerMask layers = kAllLayers,
                         QueryTriggers triggers = QueryTriggers::Include, Ray ray = {{0, 0, 0}, {0, 0, 1}}) {
        auto hit = Physics().CastRay(ray, maxDistance, layers, triggers);
        return hit ? hit->collider->Owner().GetName() : "none";
    }
};

TEST_F(RayCast, ReportsTheFirstColliderWithPointNormalAndDistance) {
    auto hit = Physics().CastRay({{0, 0.5f, 0}, {0, 0, 1}});  // the trigger sphere has radius 1
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->Owner().GetName(), "trigger");
    // At height 0.5 the unit sphere's surface lies sqrt(1 - 0.25) = 0.866 before its centre, so
    // the hit is at z 4.134. The normal points from the centre to that point: (0, 0.5, -0.866).
    float expected = 5 - std::sqrt(1 - 0.25f);
    EXPECT_NEAR(hit->distance, expected, 1e-4f);
    EXPECT_NEAR(hit->point.z, expected, 1e-4f);
    EXPECT_NEAR(hit->point.y, 0.5f, 1e-5f);
    EXPECT_NEAR(hit->normal.y, 0.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -std::sqrt(0.75f), 1e-3f);

    auto boxHit = Physics().CastRay({{0, 0, 0}, {0, 0, 1}}, 100, kAllLayers, QueryTriggers::Ignore);
    ASSERT_TRUE(boxHit);
    EXPECT_NEAR(boxHit->distance, 9, 1e-4f);
    EXPECT_NEAR(boxHit->normal.z, -1, 1e-4f);
}

TEST_F(RayCast, StopsAtTheMaximumDistanceAndHasNoLimitByDefault) {
    // The limits sit 0.1 either side of the surfaces at 4 and 9.
    EXPECT_EQ(FirstHit(3.9f), "none");
    EXPECT_EQ(FirstHit(4.1f), "trigger");
    EXPECT_EQ(FirstHit(8.9f, kAllLayers, QueryTriggers::Ignore), "none");
    EXPECT_EQ(FirstHit(9.1f, kAllLayers, QueryTriggers::Ignore), "box");
    EXPECT_EQ(FirstHit(std::numeric_limits<float>::infinity(), LayerBit(1)), "far");
    auto far =
        Physics().CastRay({{0, 0, -5000}, {0, 0, 1}}, std::numeric_limits<float>::infinity(), LayerBit(1));
    ASSERT_TRUE(far);
    // From z -5000 to the sphere's near side at 19 is 5019. The tolerance is wider because floats
    // are much coarser at that size.
    EXPECT_NEAR(far->distance, 5019, 1e-1f);
}

TEST_F(RayCast, SkipsLayersOutsideTheMaskAndTriggersWhenAsked) {
    // Objects start on layer 0, so the box passes any mask that merely leaves out layer 3.
    EXPECT_EQ(FirstHit(100, ~LayerBit(3)), "box");
    EXPECT_EQ(FirstHit(100, kAllLayers, QueryTriggers::Ignore), "box");
    EXPECT_EQ(FirstHit(100, LayerBit(3) | LayerBit(1)), "trigger");
    EXPECT_EQ(FirstHit(100, LayerBit(7)), "none");
}

TEST_F(RayCast, IgnoresTheColliderItStartsInAndThoseSwitchedOff) {
    // The ray starts at the trigger sphere's centre. That sphere is skipped altogether, not
    // reported at distance 0 or where the ray leaves it.
    EXPECT_EQ(FirstHit(100, kAllLayers, QueryTriggers::Include, {{0, 0, 5}, {0, 0, 1}}), "box");
    // A disabled collider and a deactivated object both vanish from queries straight away, with no
    // step in between.
    World().Find("box")->GetComponent<BoxCollider>()->SetEnabled(false);
    World().Find("trigger")->SetActive(false);
    EXPECT_EQ(FirstHit(100), "far");
    // A direction of zero length hits nothing.
    EXPECT_EQ(FirstHit(100, kAllLayers, QueryTriggers::Include, {{0, 0, 0}, {0, 0, 0}}), "none");
    EXPECT_EQ(FirstHit(100, kAllLayers, QueryTriggers::Include, {{0, 0, 0}, {0, 0, -1}}), "none");
}

TEST_F(RayCast, SeesMovedObjectsAfterTheNextStepOrAnExplicitSync) {
    World().Find("trigger")->GetTransform().SetPosition({0, 0, 30});
    EXPECT_EQ(FirstHit(100), "trigger");  // as the last step left it
    // Takes in the moved transforms without advancing the simulation; the sphere is now behind the
    // box.
    Physics().SyncTransforms();
    EXPECT_EQ(FirstHit(100), "box");
    World().Find("box")->GetTransform().SetPosition({0, 50, 0});
    Step();
    EXPECT_EQ(FirstHit(100), "far");
}

class SphereQuery : public ::testing::Test, public PhysicsFixture {
protected:
    // Keeps the order in which the query returned the colliders, since the tests compare that
    // order too.
    std::vector<std::string> Names(Vec3 center, float radius, LayerMask layers = kAllLayers,
                                   QueryTriggers triggers = QueryTriggers::Include) {
        std::vector<std::string> names;
        for (Collider* c : Physics().OverlapSphere(center, radius, layers, triggers))
            names.push_back(c->Owner().GetName());
        return names;
    }
};

TEST_F(SphereQuery, ListsEveryOverlappingColliderInCreationOrder) {
    // Created far to near: the order is the creation order, not the distance.
    Sphere("c1", {2.9f, 0, 0}, 0.5f, false);
    Box("c2", {0, 0, 0}, {1, 1, 1}, true);
    Sphere("c3", {0, 1, 0}, 0.5f, false);
    Sphere("outside", {4, 0, 0}, 0.5f, false);
    // The first sphere reaches in to 2.9 - 0.5 = 2.4 and counts; the one at x = 4 reaches in to
    // 3.5 and does not.
    EXPECT_EQ(Names({0, 0, 0}, 2.5f), (std::vector<std::string>{"c1", "c2", "c3"}));

    // Switching off and on keeps a collider's place.
    auto* c1 = World().Find("c1")->GetComponent<SphereCollider>();
    c1->SetEnabled(false);
    EXPECT_EQ(Names({0, 0, 0}, 2.5f), (std::vector<std::string>{"c2", "c3"}));
    c1->SetEnabled(true);
    EXPECT_EQ(Names({0, 0, 0}, 2.5f), (std::vector<std::string>{"c1", "c2", "c3"}));
}

TEST_F(SphereQuery, CountsTouchingAndNotAGap) {
    // Surfaces at 2.49 and 2.51 from the centre lie just inside and just outside the radius of
    // 2.5.
    Sphere("touching", {2.99f, 0, 0}, 0.5f, false);
    Sphere("gap", {-3.01f, 0, 0}, 0.5f, false);
    // The box begins at 2.2 on both y and z, within 2.5 on each axis, but its nearest edge is 2.2
    // * sqrt(2) = 3.11 away.
    Box("cornerOnly", {0, 3.2f, 3.2f}, {2, 2, 2}, false);  // bounds overlap, the box does not
    EXPECT_EQ(Names({0, 0, 0}, 2.5f), (std::vector<std::string>{"touching"}));
}

TEST_F(SphereQuery, FiltersByLayerAndTrigger) {
    Sphere("trigger", {0, 0, 0}, 0.5f, true).SetLayer(2);
    Sphere("solid", {1, 0, 0}, 0.5f, false).SetLayer(5);
    EXPECT_EQ(Names({0, 0, 0}, 2, LayerBit(5)), (std::vector<std::string>{"solid"}));
    EXPECT_EQ(Names({0, 0, 0}, 2, kAllLayers, QueryTriggers::Ignore), (std::vector<std::string>{"solid"}));
    EXPECT_EQ(Names({0, 0, 0}, 2, LayerBit(2)), (std::vector<std::string>{"trigger"}));
    // A negative radius finds nothing, even though the centre lies inside a collider.
    EXPECT_TRUE(Names({0, 0, 0}, -1).empty());
}

TEST_F(SphereQuery, SeesALayerChangeAtOnce) {
    // Layers are cached beside the bounds; a change, with no step in between, must show.
    SceneObject& o = Sphere("walker", {0, 0, 0}, 0.5f, false);
    EXPECT_TRUE(Names({0, 0, 0}, 1, LayerBit(8)).empty());
    o.SetLayer(8);
    EXPECT_EQ(Names({0, 0, 0}, 1, LayerBit(8)), (std::vector<std::string>{"walker"}));
    // The old layer has to stop matching as well, not just the new one start.
    EXPECT_TRUE(Names({0, 0, 0}, 1, LayerBit(0)).empty());
    // The ray cast has to see the change too, again without a step.
    auto hit = Physics().CastRay({{0, 0, -5}, {0, 0, 1}}, 100, LayerBit(8));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->Owner().GetName(), "walker");
    o.SetLayer(3);
    EXPECT_TRUE(Names({0, 0, 0}, 1, LayerBit(8)).empty());
    EXPECT_FALSE(Physics().CastRay({{0, 0, -5}, {0, 0, 1}}, 100, LayerBit(8)));
}

TEST_F(SphereQuery, MaskedQueriesSeeCollidersWithAndWithoutBodiesAsTheyChange) {
    // Cells keep colliders without a body apart from those with one, and a query masked to
    // layers no collider without a body is on looks at the second kind only. Joining, leaving
    // a body and layer changes must not hide anything from it.
    SceneObject& walker = Sphere("walker", {0, 0, 0}, 0.5f, true);
    walker.SetLayer(8);
    walker.AddComponent<KinematicBody>();
    SceneObject& post = Sphere("post", {1, 0, 0}, 0.5f, false);
    Sphere("tile", {0, 1, 0}, 0.5f, true);
    // Colliders are matched with their bodies during a step, so the walker counts as having a body
    // from here on.
    Step();
    EXPECT_EQ(Names({0, 0, 0}, 2, LayerBit(8)), (std::vector<std::string>{"walker"}));

    post.SetLayer(8);  // without a body, on the queried layer: seen at once
    EXPECT_EQ(Names({0, 0, 0}, 2, LayerBit(8)), (std::vector<std::string>{"walker", "post"}));

    post.AddComponent<KinematicBody>();
    // The two swap kinds: the post gains a body and the walker loses its own. The removal waits
    // for the end of the frame, hence the step before the next query.
    World().Destroy(*walker.GetComponent<KinematicBody>());
    Step();
    // The result stays in creation order although the two colliders have changed kinds.
    EXPECT_EQ(Names({0, 0, 0}, 2, LayerBit(8)), (std::vector<std::string>{"walker", "post"}));
    EXPECT_EQ(Names({0, 0, 0}, 2, LayerBit(0)), (std::vector<std::string>{"tile"}));

    // The walker, now without a body, leaves layer 8 while the post stays on it, so the queries
    // below must tell them apart by both layer and place.
    walker.SetLayer(0);
    post.GetTransform().SetPosition({5, 0, 0});  // moves with its body into other cells
    Step();
    EXPECT_TRUE(Names({0, 0, 0}, 2, LayerBit(8)).empty());
    EXPECT_EQ(Names({5, 0, 0}, 1, LayerBit(8)), (std::vector<std::string>{"post"}));
    EXPECT_EQ(Names({0, 0, 0}, 2, LayerBit(0)), (std::vector<std::string>{"walker", "tile"}));
}

TEST_F(SphereQuery, FiltersCollidersWithABodyWhetherTheyShareALayerAndKindOrNot) {
    // The moving table settles a filter once when all its entries pass it or none do, and
    // tests entry by entry otherwise: each case's colliders have bodies, sit in the table after
    // a step, and all touch the query.
    struct Moving {
        const char* name;
        int layer;
        bool trigger;
    };
    struct Case {
        const char* label;
        std::vector<Moving> colliders;
        LayerMask layers;
        QueryTriggers triggers;
        std::vector<std::string> expected;
    };
    const auto include = QueryTriggers::Include, ignore = QueryTriggers::Ignore;
    const std::vector<Case> cases = {
        {"one layer, asked for", {{"a", 8, false}, {"b", 8, true}}, LayerBit(8), include, {"a", "b"}},
        {"one layer, among others asked for",
         {{"a", 8, false}, {"b", 8, false}},
         LayerBit(8) | LayerBit(2),
         include,
         {"a", "b"}},
        {"one layer, not asked for", {{"a", 8, false}, {"b", 8, true}}, LayerBit(2), include, {}},
        {"two layers", {{"a", 8, false}, {"b", 2, false}, {"c", 8, false}}, LayerBit(8), include, {"a", "c"}},
        {"all triggers, ignored", {{"a", 8, true}, {"b", 8, true}}, kAllLayers, ignore, {}},
        {"no triggers, ignoring them", {{"a", 8, false}, {"b", 8, false}}, kAllLayers, ignore, {"a", "b"}},
        {"some triggers, ignored",
         {{"a", 8, true}, {"b", 8, false}, {"c", 2, true}},
         kAllLayers,
         ignore,
         {"b"}},
    };
    for (const Case& c : cases) {
        std::vector<SceneObject*> made;
        float x = 0;
        for (const Moving& m : c.colliders) {
            SceneObject& o = Sphere(m.name, {x, 0, 0}, 0.5f, m.trigger);
            o.SetLayer(m.layer);
            o.AddComponent<KinematicBody>();
            made.push_back(&o);
            x += 0.5f;
        }
        Step();
        EXPECT_EQ(Names({0.5f, 0, 0}, 1, c.layers, c.triggers), c.expected) << c.label;
        for (SceneObject* o : made) World().Destroy(*o);
        Step();
    }
}

TEST_F(SphereQuery, CollidersWithABodyAnswerExactlyAsTheirTwinsWithout) {
    // Colliders with a body are tested several at a time from a table of their own, those
    // without one at a time: twins placed alike, one of each kind, must give the same answers
    // (exact touches included) in creation order, after changes between two steps, and after
    // slots are given up and taken again out of creation order.
    Random random(5);
    int made = 0;
    // Half the coordinates on a half-unit lattice, where distances often add up to the radii
    // exactly.
    auto coordinate = [&](int halfUnits) {
        return 0.5f * (random.Range(0, 2) ? random.Range(0.0f, static_cast<float>(halfUnits))
                                          : static_cast<float>(random.Range(0, halfUnits + 1)));
    };
    auto makeTwins = [&] {
        const Vec3 at{coordinate(24), coordinate(1), coordinate(24)};
        const Quat turn = random.Range(0, 2)
                              ? Quat::Identity()
                              : Quat::Euler(random.Range(0.0f, 360.0f), random.Range(0.0f, 360.0f), 0);
        const int kind = random.Range(0, 3);
        const float size = 0.25f * static_cast<float>(random.Range(1, 8));
        const auto axis = static_cast<CapsuleAxis>(random.Range(0, 3));
        const bool trigger = random.Range(0, 2) == 1;
        for (const char* side : {"still", "moving"}) {
            SceneObject& o = World().CreateObject(side + std::to_string(made));
            o.GetTransform().SetPositionAndRotation(at, turn);
            const bool moving = side[0] == 'm';
            o.SetLayer(moving ? 8 : 1);
            if (moving) o.AddComponent<KinematicBody>();
            Collider* c = nullptr;
            if (kind == 0) {
                auto& sphere = o.AddComponent<SphereCollider>();
                sphere.SetRadius(size);
                c = &sphere;
            } else if (kind == 1) {
                // Now and then one long enough to be among the tables' big ones.
                auto& capsule = o.AddComponent<CapsuleCollider>();
                capsule.SetRadius(size * 0.5f);
                capsule.SetHeight(made % 50 == 49 ? 12 : size * 2);
                capsule.SetAxis(axis);
                c = &capsule;
            } else {
                auto& box = o.AddComponent<BoxCollider>();
                box.SetSize({size, 1.5f * size, size});
                c = &box;
            }
            c->SetTrigger(trigger);
        }
        ++made;
    };
    auto strip = [](std::vector<std::string> names, std::size_t prefix) {
        for (std::string& n : names) n = n.substr(prefix);
        return names;
    };
    auto compare = [&] {
        for (int q = 0; q < 300; ++q) {
            const Vec3 center{coordinate(24), coordinate(1), coordinate(24)};
            const float radius = 0.25f * static_cast<float>(random.Range(0, 20));
            const auto triggers = random.Range(0, 3) ? QueryTriggers::Include : QueryTriggers::Ignore;
            const std::vector<std::string> still = strip(Names(center, radius, LayerBit(1), triggers), 5);
            const std::vector<std::string> moving = strip(Names(center, radius, LayerBit(8), triggers), 6);
            ASSERT_EQ(moving, still) << "query " << q << " at " << center.x << ", " << center.y << ", "
                                     << center.z << " radius " << radius;
            // Both tables in one query: each still collider just before its twin.
            std::vector<std::string> both;
            for (const std::string& n : still) {
                both.push_back("still" + n);
                both.push_back("moving" + n);
            }
            ASSERT_EQ(Names(center, radius, kAllLayers, triggers), both) << "query " << q;
        }
    };
    for (int i = 0; i < 300; ++i) makeTwins();
    compare();
    Step();
    // A few changes between two steps (no layer changes among them): queries see them at once,
    // without a new table.
    auto eachTwin = [&](int i, auto&& f) {
        for (const char* side : {"still", "moving"})
            f(*World().Find(side + std::to_string(i))->GetComponent<Collider>());
    };
    for (int i = 0; i < 12; ++i)
        eachTwin(i, [&](Collider& c) {
            if (i % 2) {
                c.SetEnabled(false);
            } else {
                c.SetCenter({0.5f, 0.25f, 0});
            }
        });
    compare();
    for (int i = 1; i < 12; i += 4)
        eachTwin(i, [](Collider& c) { c.SetEnabled(true); });  // slots taken again
    compare();
    Step();
    // Every third pair gives its slots up; the new ones take them, so slots and creation order
    // no longer agree.
    for (int i = 0; i < 300; i += 3)
        for (const char* side : {"still", "moving"}) World().Destroy(*World().Find(side + std::to_string(i)));
    Step();
    for (int i = 0; i < 100; ++i) makeTwins();
    compare();
}

}  // namespace
