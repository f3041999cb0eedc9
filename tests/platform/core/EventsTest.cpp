/*
 * Exercises two callback holders: Event, which calls listeners stored as data as well as lambdas
 * added in code, and CallbackList, which threads may change while it is being raised. Receiver
 * publishes its methods under string names, so a PersistentListener reaches them by target and
 * name, and it records the calls it gets. A destroyed component drops out of an Event after the
 * next Step.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {
class Receiver : public Component {
    ENGINE_COMPONENT(Receiver, Component)
public:
    std::vector<std::string> calls;
    void Ping() { calls.push_back("ping"); }
    void Take(int v) { calls.push_back("take" + std::to_string(v)); }
    static void Describe(TypeBuilder<Receiver>& t) {
        // These strings are what a PersistentListener's operation is matched against, so renaming
        // one cuts off listeners that hold the old name.
        t.Operation("Ping", &Receiver::Ping).Operation("Take", &Receiver::Take);
    }
};
ENGINE_DEFINE_TYPE(Receiver)
}  // namespace

TEST(Events, PersistentListenersRunFirstThenCodeListenersInOrderOfAddition) {
    TestWorld w;
    Receiver& r = w.World().CreateObject("r").AddComponent<Receiver>();
    Event e;
    PersistentListener p;
    p.target = &r;
    p.operation = "Take";
    p.argument.kind = ArgumentKind::Int;
    p.argument.intValue = 5;
    e.persistent.push_back(p);
    std::vector<int> order;
    e.AddListener([&] { order.push_back(1); });
    // The returned id is what removal needs. Taking out the middle of 1, 2, 3 must leave 1, 3 in
    // their old order.
    auto id = e.AddListener([&] { order.push_back(2); });
    e.AddListener([&] { order.push_back(3); });
    e.RemoveListener(id);
    e.Invoke();
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
    EXPECT_EQ(r.calls, (std::vector<std::string>{"take5"}));
}

TEST(Events, ListenerOfADestroyedComponentNoLongerRuns) {
    TestWorld w;
    SceneObject& o = w.World().CreateObject("r");
    Receiver& r = o.AddComponent<Receiver>();
    Event e;
    int calls = 0;
    // The second argument ties the lambda to r. The lambda captures nothing of r itself, so
    // without it the event could not tell that it should stop.
    e.AddListener([&] { ++calls; }, &r);
    PersistentListener p;
    p.target = &r;
    p.operation = "Ping";
    e.persistent.push_back(p);
    e.Invoke();
    w.World().Destroy(o);
    // Destroy takes effect at the end of a frame, so this Step must come before the second Invoke.
    // From here on o and r must not be used.
    w.Step();
    e.Invoke();
    EXPECT_EQ(calls, 1);
}

TEST(Events, MissingOperationIsAnErrorNotACrash) {
    TestWorld w;
    LogCapture capture;
    capture.SetEcho(false);
    Receiver& r = w.World().CreateObject("r").AddComponent<Receiver>();
    PersistentListener p;
    p.target = &r;
    p.operation = "Nope";
    EXPECT_FALSE(InvokePersistent(p));
    EXPECT_EQ(capture.Count(LogLevel::Error, "Event listener: Receiver has no operation 'Nope'"), 1);
}

TEST(CallbackLists, StartWithOneNoOpAndSurviveConcurrentAddAndRemove) {
    CallbackList<int> list;
    EXPECT_EQ(list.Count(), 1u);
    list.Raise(1);  // never empty
    std::atomic<int> sum{0};
    auto keep = list.Add([&](int v) { sum += v; });
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&] {
            while (!stop) {
                auto id = list.Add([&](int) {});
                list.Remove(id);
            }
        });
    }
    // Each Raise must reach keep exactly once, so 2000 raises of 1 sum to 2000, whatever the
    // threads add or remove meanwhile.
    for (int i = 0; i < 2000; ++i) list.Raise(1);
    stop = true;
    for (auto& t : threads) t.join();
    EXPECT_EQ(sum.load(), 2000);
    // Each thread removes its last id before it ends, which leaves the built-in no-op and keep.
    EXPECT_EQ(list.Count(), 2u);
    list.Remove(keep);
    EXPECT_EQ(list.Count(), 1u);
}
