// The ping time: the property's change rule and the routine that measures it. The ping target is
// a refusing port on loopback, so every ping fails at once with -1.
#include <gtest/gtest.h>

#include <vector>

#include "toolkit/support/NetworkTestSupport.h"

using DorvanTools::NetworkManager;
using testing_support::StepUntilWithin;
using toolkit_testing::NetworkManagerFixture;

namespace {

class NetworkPing : public NetworkManagerFixture {
protected:
    struct Seen {
        int argument;
        int readDuringEvent;
        bool operator==(const Seen&) const = default;
    };
    void Listen() {
        m_listener = NetworkManager::OnPingChange.Add([this](int value) {
            seen.push_back({value, NetworkManager::Ping()});
        });
    }
    void TearDown() override {
        NetworkManager::OnPingChange.Remove(m_listener);
        NetworkManagerFixture::TearDown();
    }

    std::vector<Seen> seen;

private:
    engine::CallbackList<int>::HandlerId m_listener = 0;
};

}  // namespace

TEST_F(NetworkPing, WritingRaisesTheEventOnlyForANewValueWhileTheOldOneStillReads) {
    Begin();
    Listen();
    EXPECT_EQ(NetworkManager::Ping(), 0);
    NetworkManager::Ping(0);   // the current value: no event
    NetworkManager::Ping(42);  // new: one event, the property still reads 0 during it
    NetworkManager::Ping(42);
    NetworkManager::Ping(-1);
    const std::vector<Seen> expected{{42, 0}, {-1, 42}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(NetworkManager::Ping(), -1);
}

TEST_F(NetworkPing, RoutinePublishesWhatThePlatformMeasuresOncePerSecondOfScaledTime) {
    Begin();
    Listen();
    NetworkManager::Init();
    world->Step();  // start hook: the first ping starts
    ASSERT_TRUE(StepUntilWithin(*world, [&] { return !seen.empty(); }));
    const std::vector<Seen> first{{-1, 0}};
    EXPECT_EQ(seen, first);  // a failed ping is published as the platform reports it
    EXPECT_EQ(NetworkManager::Ping(), -1);

    // The next ping comes one scaled second after this one was published.
    NetworkManager::Ping(7);
    seen.clear();
    world->engine.RunFor(0.9f);
    EXPECT_EQ(NetworkManager::Ping(), 7);
    ASSERT_TRUE(StepUntilWithin(*world, [&] { return !seen.empty(); }));
    const std::vector<Seen> second{{-1, 7}};
    EXPECT_EQ(seen, second);
}

TEST_F(NetworkPing, PausedTimeHoldsThePingRoutine) {
    Begin();
    Listen();
    NetworkManager::Init();
    world->Step();
    ASSERT_TRUE(StepUntilWithin(*world, [&] { return !seen.empty(); }));
    world->Time().SetTimeScale(0);
    NetworkManager::Ping(7);
    world->Step(300);  // five real seconds; no scaled time passes
    EXPECT_EQ(NetworkManager::Ping(), 7);
}
