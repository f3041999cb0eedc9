/*
 * Checks the order, timing and threading of the work queue behind the SDK events. Work is posted
 * with or without a delay and runs only inside Pump, which also moves the queue's clock forward by
 * the given seconds. Most tests pump by hand; one lets the engine do it frame by frame.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/sdk/SdkDispatcher.h"
#include "support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

class Dispatcher : public ::testing::Test {
protected:
    void SetUp() override { d.Clear(); }
    void TearDown() override { d.Clear(); }
    SdkDispatcher& d = SdkDispatcher::Instance();
    std::vector<std::string> ran;
};

}  // namespace

TEST_F(Dispatcher, RunsDueWorkInOrderOfDueTimeThenOfPosting) {
    d.PostAfter(0.2, [&] { ran.push_back("b"); });
    d.PostAfter(0.1, [&] { ran.push_back("a"); });
    d.Post([&] { ran.push_back("now1"); });
    d.Post([&] { ran.push_back("now2"); });
    d.Pump(0);
    EXPECT_EQ(ran, (std::vector<std::string>{"now1", "now2"}));
    d.Pump(0.3);
    EXPECT_EQ(ran, (std::vector<std::string>{"now1", "now2", "a", "b"}));
    EXPECT_EQ(d.Pending(), 0u);
}

TEST_F(Dispatcher, WorkPostedWhileItRunsWaitsForTheNextPump) {
    int runs = 0;
    // The function captures itself by reference, and one copy is still queued when the test ends.
    // TearDown drops that copy without running it.
    std::function<void()> again = [&] {
        ++runs;
        d.Post(again);  // like a failed load that loads again at once
    };
    d.Post(again);
    d.Pump(0.1);
    EXPECT_EQ(runs, 1);
    d.Pump(0.1);
    EXPECT_EQ(runs, 2);
}

TEST_F(Dispatcher, DelayedWorkRunsAfterThatMuchPumpedTime) {
    d.PostAfter(1, [&] { ran.push_back("late"); });
    for (int i = 0; i < 9; ++i) d.Pump(0.1f);
    EXPECT_TRUE(ran.empty());
    d.Pump(0.1f);  // ten float frames of 0.1 reach the second
    EXPECT_EQ(ran.size(), 1u);
}

TEST_F(Dispatcher, EnginePumpsOnRealTimeEvenWhilePaused) {
    TestWorld w{0.1f};
    SdkEventPump::EnsureRunning();
    d.PostAfter(0.5, [&] { ran.push_back("done"); });
    w.Time().SetTimeScale(0);
    // Four frames make 0.4 s of the 0.5 s delay although game time stands still, and the fifth
    // completes it.
    w.Step(4);
    EXPECT_TRUE(ran.empty());
    w.Step();
    EXPECT_EQ(ran.size(), 1u);
}

TEST_F(Dispatcher, WorkPostedFromAnotherThreadRunsOnThePumpingThread) {
    std::thread::id ranOn;
    std::thread worker([&] { d.Post([&] { ranOn = std::this_thread::get_id(); }); });
    // Joining first makes sure that the work is queued before the pump, and that the worker has
    // ended before the handler's thread id is compared.
    worker.join();
    d.Pump(0);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(Dispatcher, AThrowingHandlerIsLoggedAndTheRestStillRun) {
    LogCapture log;
    log.SetEcho(false);
    // The exception must not leave Pump, or the second handler would be lost with it.
    d.Post([] { throw std::runtime_error("boom"); });
    d.Post([&] { ran.push_back("after"); });
    d.Pump(0);
    EXPECT_EQ(ran.size(), 1u);
    EXPECT_TRUE(log.Contains("boom"));
}
