/*
 * Checks a static callback queue that a runner component empties on the main thread as frames are
 * stepped. Init creates the runner and QueueOnMainThread only stores the callback, so a test sees
 * effects after a Step with a runner present. The queue and the instance slot are static and
 * shared by all runners, and the last test shows that both are cleared when an engine ends.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/TestWorld.h"
#include "toolkit/MainThread.h"

using namespace engine;
using DorvanTools::MainThread;
using testing_support::TestWorld;

namespace {
class MainThreadTest : public ::testing::Test {
protected:
    MainThreadTest() { capture.SetEcho(false); }
    TestWorld w;
    LogCapture capture;
};
}  // namespace

TEST_F(MainThreadTest, InitMakesAKeptRunnerThatRunsTheQueueOncePerFrameInOrder) {
    MainThread::Init();
    ASSERT_TRUE(MainThread::instance);
    SceneObject& o = MainThread::instance->Owner();
    EXPECT_EQ(o.GetName(), "Main Thread");
    const auto& kept = w.World().KeptRoots();
    EXPECT_NE(std::find(kept.begin(), kept.end(), &o), kept.end());

    std::vector<int> ran;
    for (int i = 0; i < 3; ++i) MainThread::QueueOnMainThread([&, i] { ran.push_back(i); });
    // Queueing must not run a callback in place, even on the main thread.
    EXPECT_TRUE(ran.empty());
    w.Step();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    w.Step();
    EXPECT_EQ(ran.size(), 3u);
    EXPECT_EQ(MainThread::QueuedCount(), 0u);
}

TEST_F(MainThreadTest, QueuedCallbacksWaitForARunner) {
    bool ran = false;
    MainThread::QueueOnMainThread([&] { ran = true; });
    // Three frames without a runner neither run the callback nor lose it; it runs in the first
    // frame after Init.
    w.Step(3);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(MainThread::instance);  // queueing does not create one
    MainThread::Init();
    w.Step();
    EXPECT_TRUE(ran);
}

TEST_F(MainThreadTest, AThrowingCallbackIsLoggedAndDropsTheRestOfItsBatch) {
    MainThread::Init();
    std::vector<std::string> ran;
    MainThread::QueueOnMainThread([&] { ran.push_back("A"); });
    MainThread::QueueOnMainThread([&] {
        ran.push_back("B");
        throw std::runtime_error("B failed");
    });
    MainThread::QueueOnMainThread([&] { ran.push_back("C"); });
    // The second frame shows that C is discarded for good, not merely put off: it has not run
    // after two frames and the queue is empty.
    w.Step(2);
    EXPECT_EQ(ran, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(capture.CountLevel(LogLevel::Error), 1);
    EXPECT_TRUE(capture.Contains("B failed"));
    EXPECT_EQ(MainThread::QueuedCount(), 0u);
}

TEST_F(MainThreadTest, ACallbackQueuedDuringTheBatchRunsNextFrame) {
    MainThread::Init();
    std::vector<std::uint64_t> frames;
    MainThread::QueueOnMainThread([&] {
        frames.push_back(w.Time().FrameCount());
        MainThread::QueueOnMainThread([&] { frames.push_back(w.Time().FrameCount()); });
    });
    w.Step(3);
    // The outer callback runs in frame 1 and the one it queues in frame 2. The third step adds
    // nothing, so neither runs twice.
    EXPECT_EQ(frames, (std::vector<std::uint64_t>{1, 2}));
}

TEST_F(MainThreadTest, TwoRunnersShareTheOneQueue) {
    MainThread::Init();
    // The second Init puts a new runner in the static slot, so the first must be held here to
    // compare them.
    Ref<MainThread> first = MainThread::instance;
    MainThread::Init();
    EXPECT_NE(first.Get(), MainThread::instance.Get());
    int runs = 0;
    MainThread::QueueOnMainThread([&] { ++runs; });
    MainThread::QueueOnMainThread([&] { ++runs; });
    w.Step();
    EXPECT_EQ(runs, 2);  // each callback once: the first runner of the frame takes the whole queue
}

TEST_F(MainThreadTest, CallbacksFromOtherThreadsAllRunOnTheMainThreadInEachProducersOrder) {
    MainThread::Init();
    constexpr int kThreads = 4, kPerThread = 500;
    const std::thread::id mainId = std::this_thread::get_id();
    // No lock is needed while callbacks stay on the main thread, since total() reads these lists
    // there too. The offMain counter is atomic because it counts calls that would come from
    // another thread.
    std::vector<std::vector<int>> seen(kThreads);  // touched only on the main thread
    std::atomic<int> offMain{0};
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t) {
        producers.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                MainThread::QueueOnMainThread([&, t, i] {
                    if (std::this_thread::get_id() != mainId) ++offMain;
                    seen[static_cast<std::size_t>(t)].push_back(i);
                });
            }
        });
    }
    // Frames run while the producers queue; the loop is bounded by work, not by time.
    auto total = [&] {
        std::size_t n = 0;
        for (const auto& s : seen) n += s.size();
        return n;
    };
    for (int frame = 0; frame < 200000 && total() < kThreads * kPerThread; ++frame) w.Step();
    for (auto& p : producers) p.join();
    // The loop above may stop at its frame limit before the producers finish. Once they are joined
    // nothing more can be queued, so one further frame takes whatever is left.
    w.Step();
    EXPECT_EQ(total(), static_cast<std::size_t>(kThreads * kPerThread));
    EXPECT_EQ(offMain.load(), 0);
    for (const auto& s : seen) {
        std::vector<int> expected(kPerThread);
        for (int i = 0; i < kPerThread; ++i) expected[static_cast<std::size_t>(i)] = i;
        EXPECT_EQ(s, expected);
    }
}

TEST_F(MainThreadTest, CallbacksStillQueuedWhenTheEngineEndsAreDropped) {
    {
        TestWorld other;
        MainThread::Init();
        MainThread::QueueOnMainThread([] {});
        // The queue holds one callback when the inner world is destroyed; no frame runs between,
        // so it can only be dropped.
        EXPECT_EQ(MainThread::QueuedCount(), 1u);
    }
    EXPECT_EQ(MainThread::QueuedCount(), 0u);
    EXPECT_FALSE(MainThread::instance);
}
