// Stay hooks go only to objects that listen to them; a listener added later starts hearing them.
#include <gtest/gtest.h>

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
