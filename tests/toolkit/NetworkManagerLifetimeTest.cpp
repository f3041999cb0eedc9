// Creation of the network manager: its object, the static slot, scene loads and fresh engines.
#include <gtest/gtest.h>

#include <algorithm>

#include "toolkit/support/NetworkTestSupport.h"

using DorvanTools::NetworkManager;
using toolkit_testing::NetworkManagerFixture;

namespace {
class NetworkManagerLifetime : public NetworkManagerFixture {};

// Compares addresses, so it is true only if the object itself is a kept root; a child of a kept
// object does not count.
bool IsKept(engine::World& world, engine::SceneObject& object) {
    const auto& kept = world.KeptRoots();
    return std::find(kept.begin(), kept.end(), &object) != kept.end();
}
}  // namespace

TEST_F(NetworkManagerLifetime, InitMakesOneKeptRootObjectAndLaterCallsReuseIt) {
    Begin();
    EXPECT_FALSE(NetworkManager::instance);
    NetworkManager::Init();
    ASSERT_TRUE(NetworkManager::instance);
    NetworkManager* first = NetworkManager::instance.Get();
    EXPECT_EQ(first->GetName(), "Network Manager");
    EXPECT_TRUE(IsKept(world->World(), first->Owner()));
    NetworkManager::Init();
    EXPECT_EQ(&NetworkManager::Instance(), first);
    EXPECT_EQ(world->World().FindAll<NetworkManager>().size(), 1u);
    // Start-up state.
    EXPECT_EQ(NetworkManager::Ping(), 0);
    EXPECT_TRUE(NetworkManager::IsInternetConnected());
    // The published state reads true by default, while the probe's own result is still empty. This
    // tells "not probed yet" apart from "probed and connected".
    EXPECT_FALSE(first->internetConnected.load().has_value());
}

TEST_F(NetworkManagerLifetime, AManagerPlacedUnderAParentBecomesAKeptRoot) {
    Begin();
    engine::SceneObject& parent = world->World().CreateObject("Parent");
    engine::SceneObject& child = world->World().CreateObject("Child", &parent.GetTransform());
    // Adding the component is enough to detach the object from its parent and keep it; no frame is
    // stepped before the checks.
    child.AddComponent<NetworkManager>();
    EXPECT_EQ(child.GetTransform().Parent(), nullptr);
    EXPECT_TRUE(IsKept(world->World(), child));
}

TEST_F(NetworkManagerLifetime, SurvivesASceneLoad) {
    Begin();
    world->engine.GetScenes().Register("Other",
                                       [](engine::Engine& e) { e.GetWorld().CreateObject("Other root"); });
    NetworkManager::Init();
    NetworkManager* manager = NetworkManager::instance.Get();
    world->Step();
    ASSERT_TRUE(world->engine.GetScenes().Load("Other"));
    world->Step(2);
    EXPECT_EQ(NetworkManager::instance.Get(), manager);
    // Proves that the load really took place; without it, the surviving manager would show
    // nothing.
    EXPECT_NE(world->World().Find("Other root"), nullptr);
}

TEST_F(NetworkManagerLifetime, SlotReadsEmptyOnceItsEngineIsGoneAndTheNextUseMakesANewOne) {
    Begin();
    NetworkManager::Init();
    world->Step();
    // Destroys the whole engine with the manager in it. The static slot outlives both, so it must
    // read as empty afterwards and not hand out the old pointer.
    world.reset();
    EXPECT_FALSE(NetworkManager::instance);
    world = std::make_unique<testing_support::TestWorld>();
    // Init is not called for the new world: writing the ping has to create the manager first and
    // then store 3 in it.
    NetworkManager::Ping(3);  // the properties create the manager too
    ASSERT_TRUE(NetworkManager::instance);
    EXPECT_EQ(NetworkManager::Ping(), 3);
    EXPECT_EQ(world->World().FindAll<NetworkManager>().size(), 1u);
}
