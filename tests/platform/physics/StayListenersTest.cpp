// Stay hooks go only to objects that listen to them; a listener added later starts hearing them.
#include <gtest/gtest.h>

#include <algorithm>

#include "PhysicsProbe.h"

using namespace engine;
using physics_test::PhysicsFixture;
using physics_test::Probe;

namespace {
/// Listens to enters only.
class EnterOnly : public Component {
    ENGINE_COMPONENT(EnterOnly, Component)
public:
    int enters = 0;
    void OnVolumeEnter(Collider&) override { ++enters; }
};
ENGINE_DEFINE_TYPE(EnterOnly)

class StayListeners : public ::testing::Test, public PhysicsFixture {};
}  // namespace

TEST_F(StayListeners, AListenerAddedWhileTouchingHearsTheNextStays) {
    SceneObject& tile = Box("tile", {0, 0, 0}, {2, 2, 2}, true);
    SceneObject& walker = Sphere("walker", {0, 0, 0}, 0.5f, false);
    auto& enterOnly = walker.AddComponent<EnterOnly>();
    Step();
    EXPECT_EQ(enterOnly.enters, 1);
    Probe::Take();
    Step();
    EXPECT_TRUE(Probe::Take().empty());
    tile.AddComponent<Probe>();
    Step();
    auto journal = Probe::Take();
    ASSERT_FALSE(journal.empty());
    EXPECT_NE(journal.front().find("stay"), std::string::npos) << journal.front();
    EXPECT_EQ(enterOnly.enters, 1);
}

// The hand-out skips every stay while no collider's objects listen to them; each way a listener
// can appear without a stay being heard in between must end that.
TEST_F(StayListeners, AListenerAddedByAnEnterHookHearsTheStaysOfTheSameStep) {
    SceneObject& tile = Box("tile", {0, 0, 0}, {2, 2, 2}, true);
    Sphere("resting", {0, 0, 0}, 0.5f, false);
    Step(2);  // the resting pair stays, and nobody listens
    SceneObject& arriving = Sphere("arriving", {0.5f, 0, 0}, 0.5f, false);
    arriving.AddComponent<EnterOnly>();
    auto& adder = arriving.AddComponent<Probe>();
    adder.onEnter = [&](Collider&) { tile.AddComponent<Probe>(); };
    Probe::Take();
    Step();
    const auto journal = Probe::Take();
    EXPECT_NE(std::find(journal.begin(), journal.end(), "tile:stay:resting"), journal.end());
}

TEST_F(StayListeners, AColliderJoiningWithAListenerHearsItsStays) {
    Box("tile", {0, 0, 0}, {2, 2, 2}, true);
    Sphere("resting", {0, 0, 0}, 0.5f, false);
    SceneObject& late = Sphere("late", {0, 0, 0}, 0.5f, false);
    late.AddComponent<Probe>();
    late.SetActive(false);
    Step(2);
    late.SetActive(true);  // registers again: no component came or went
    Step(2);
    const auto journal = Probe::Take();
    EXPECT_NE(std::find(journal.begin(), journal.end(), "late:stay:tile"), journal.end());
}

TEST_F(StayListeners, AColliderMovedUnderAListeningBodyHearsItsStays) {
    Box("tile", {0, 0, 0}, {2, 2, 2}, true);
    SceneObject& carrier = Object("carrier", {0, 0, 0});
    carrier.AddComponent<KinematicBody>();
    carrier.AddComponent<Probe>();  // hears what the colliders of its body hear
    SceneObject& walker = Sphere("walker", {0, 0, 0}, 0.5f, false);
    Step(2);
    walker.GetTransform().SetParent(&carrier.GetTransform());  // a new body, no component change
    Step();
    const auto journal = Probe::Take();
    EXPECT_NE(std::find(journal.begin(), journal.end(), "carrier:stay:tile"), journal.end());
}
