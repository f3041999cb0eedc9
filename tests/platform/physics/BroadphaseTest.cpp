#include <gtest/gtest.h>

#include "PhysicsProbe.h"

using namespace engine;
using physics_test::PhysicsFixture;
using physics_test::Probe;
using Journal = std::vector<std::string>;

namespace {

class Broadphase : public ::testing::Test, public PhysicsFixture {};

TEST_F(Broadphase, AColliderSlidingAcrossManyCellsStaysInsideWithoutExitOrEnter) {
    // The sizes are full widths, so the road reaches from x = -30 to 30.
    Box("road", {0, 0, 0}, {60, 1, 2}, true).AddComponent<Probe>();
    SceneObject& walker = Object("walker", {-28, 0, 0});
    auto& body = walker.AddComponent<KinematicBody>();
    walker.AddComponent<SphereCollider>().SetRadius(0.4f);
    Step();
    EXPECT_EQ(Probe::Take(), (Journal{"road:enter:walker"}));
    for (int i = 0; i < 56; ++i) {
        // 56 steps of 1 lead from x = -28 to 28, and the small z offsets add up to about 0.7,
        // inside the road's half width of 1. The overlap never ends, so each step must report a
        // stay and nothing else.
        body.MoveTo(body.Position() + Vec3{1, 0, 0.013f * (i % 3)});
        Step();
        ASSERT_EQ(Probe::Take(), (Journal{"road:stay:walker"})) << "step " << i;
    }
    // Ten units past the end of the road, well beyond the radius of 0.4.
    body.MoveTo({40, 0, 0});
    Step();
    EXPECT_EQ(Probe::Take(), (Journal{"road:exit:walker"}));
}

// A walker inside a still collider that no other still one reaches into skips the search of
// the still table; whatever changes that (a still collider placed over it, a step out of the
// tile) must bring the search back.
TEST_F(Broadphase, AWalkerInsideALoneTileMeetsWhatIsPlacedOverItAndTheTilesItWalksInto) {
    Box("west", {0, 0.5f, 0}, {4, 1, 4}, false);
    Box("east", {4, 0.5f, 0}, {4, 1, 4}, false);  // faces touching
    SceneObject& walker = Object("walker", {-1, 0.3f, 0});
    auto& body = walker.AddComponent<KinematicBody>();
    auto& sensor = walker.AddComponent<SphereCollider>();
    sensor.SetRadius(0.2f);
    sensor.SetTrigger(true);
    walker.AddComponent<Probe>();
    Step();
    EXPECT_EQ(Probe::Take(), (Journal{"walker:enter:west"}));
    body.MoveTo({-0.9f, 0.3f, 0});
    Step();
    EXPECT_EQ(Probe::Take(), (Journal{"walker:stay:west"}));
    Sphere("beacon", {-0.5f, 0.3f, 0}, 0.5f, false);
    body.MoveTo({-0.8f, 0.3f, 0});
    Step();
    EXPECT_EQ(Probe::Take(), (Journal{"walker:enter:beacon", "walker:stay:west"}));
    // Across the shared face: in both tiles for a step, then in the east one alone.
    for (float x : {1.9f, 2.1f, 2.5f}) {
        body.MoveTo({x, 0.3f, 0});
        Step();
    }
    EXPECT_EQ(Probe::Take(),
              (Journal{"walker:enter:east", "walker:stay:west", "walker:exit:beacon", "walker:stay:west",
                       "walker:stay:east", "walker:stay:east", "walker:exit:west"}));
}

TEST_F(Broadphase, LargeCollidersMeetSmallOnesAnywhere) {
    // Far too many cells to bin: kept apart and looked at by every search.
    Box("ground", {0, -0.5f, 0}, {2000, 1, 2000}, true).AddComponent<Probe>();
    Sphere("near", {3, 0.2f, 3}, 0.5f, false);
    Sphere("far", {900, 0.2f, -900}, 0.5f, false);
    Sphere("above", {0, 5, 0}, 0.5f, false);
    Step();
    EXPECT_EQ(Probe::Take(), (Journal{"ground:enter:near", "ground:enter:far"}));

    SceneObject& wall = Box("wall", {-500, 0, 0}, {1, 1000, 1000}, false);  // large and moving
    Step();
    EXPECT_EQ(Probe::Take(), (Journal{"ground:enter:wall", "ground:stay:near", "ground:stay:far"}));
    // The wall is 1000 high, so its lower edge is now at y = 100, above the ground's top at 0.
    wall.GetTransform().SetPosition({-500, 600, 0});
    Step();
    EXPECT_EQ(Probe::Take(), (Journal{"ground:stay:near", "ground:stay:far", "ground:exit:wall"}));
    // The hits are "far" and the ground; the wall stands far away.
    EXPECT_EQ(Physics().OverlapSphere({900, 0, -900}, 1).size(), 2u);
}

TEST_F(Broadphase, AWideSphereQueryFindsEverythingInIt) {
    for (int i = 0; i < 30; ++i)
        Sphere("s" + std::to_string(i), {i * 20.0f - 300, 0, (i % 5) * 40.0f}, 1, i % 2 == 0);
    EXPECT_EQ(Physics().OverlapSphere({0, 0, 0}, 1000).size(), 30u);  // more cells than a search walks
    // Only s0 is here; its neighbour s1 is 20 away along x and 40 along z.
    EXPECT_EQ(Physics().OverlapSphere({-300, 0, 0}, 1).size(), 1u);
}

TEST_F(Broadphase, ASlotGivenUpAndTakenAgainInOneStepStartsAfresh) {
    SceneObject& tile = Box("tile", {0, 0, 0}, {4, 1, 4}, true);
    tile.AddComponent<Probe>();
    SceneObject& old = Sphere("old", {0, 0, 0}, 0.5f, false);
    Step();
    Probe::Take();
    old.GetComponent<SphereCollider>()->SetEnabled(false);
    Sphere("new", {1, 0, 0}, 0.5f, false);  // may take the freed slot
    old.GetComponent<SphereCollider>()->SetEnabled(true);
    // Disabling reports the exit at once, without a step. Enabled again before the next step,
    // "old" must enter anew there and not go on with a stay.
    EXPECT_EQ(Probe::Take(), (Journal{"tile:exit:old"}));
    Step();
    EXPECT_EQ(Probe::Take(), (Journal{"tile:enter:old", "tile:enter:new"}));
    Step();
    EXPECT_EQ(Probe::Take(), (Journal{"tile:stay:old", "tile:stay:new"}));
}

TEST_F(Broadphase, ChangingTheTriggerFlagStartsAndEndsReports) {
    SceneObject& a = Sphere("a", {0, 0, 0}, 1, false);
    a.AddComponent<Probe>();
    Sphere("b", {1, 0, 0}, 1, false);
    Step();
    // They overlap, but neither is a trigger, so nothing is reported.
    EXPECT_EQ(Probe::Take(), Journal{});
    a.GetComponent<SphereCollider>()->SetTrigger(true);
    Step();
    EXPECT_EQ(Probe::Take(), (Journal{"a:enter:b"}));
    a.GetComponent<SphereCollider>()->SetTrigger(false);  // leaves and comes back as solid
    EXPECT_EQ(Probe::Take(), Journal{});                  // b has no probe; a left
    Step();
    EXPECT_EQ(Probe::Take(), Journal{});
}

}  // namespace
