// These tests exercise the deprecated service on purpose.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/TestWorld.h"
#include "toolkit/IEnumeratorTools.h"

using namespace engine;
using DorvanTools::IEnumeratorTools;
using testing_support::TestWorld;

namespace {

using LoopOptions = IEnumeratorTools::InfiniteLoopOptions;
using TimerOptions = IEnumeratorTools::TimerOptions;

/// Runs `action` in its frame hook of the given frame.
class FrameStarter : public Component {
    ENGINE_COMPONENT(FrameStarter, Component)
public:
    // Compared with the engine's frame count, which the tests take to be 1 during the first step,
    // so a starter left at 0 does not act in any stepped frame.
    std::uint64_t atFrame = 0;
    std::function<void()> action;
    // Runs the action from inside a frame, which a test body cannot do because it only gets
    // control between steps. The equality test limits it to one frame, and the check on `action`
    // matters because calling an empty std::function throws.
    void OnFrame() override {
        if (Engine::Get().GetTime().FrameCount() == atFrame && action) action();
    }
};
ENGINE_DEFINE_TYPE(FrameStarter)

class IEnumeratorToolsTest : public ::testing::Test {
protected:
    IEnumeratorToolsTest() { capture.SetEcho(false); }
    long long Frame() { return static_cast<long long>(w.Time().FrameCount()); }

    // A quarter second is exact in binary, so sums of frame times reach 1 or 2 seconds without
    // rounding. The tests can then compare floats and frame numbers for equality; one second is
    // four frames.
    TestWorld w{0.25f};
    LogCapture capture;
};

}  // namespace

TEST_F(IEnumeratorToolsTest, TheSharedComponentIsCreatedOnFirstUseAndKeptAcrossLoads) {
    IEnumeratorTools::DelayedCall([] {});
    ASSERT_TRUE(IEnumeratorTools::instance);
    SceneObject& o = IEnumeratorTools::instance->Owner();
    EXPECT_EQ(o.GetName(), "IEnumerator Tools");
    // Compared by address, so another object of the same name among the kept roots would not
    // satisfy the check.
    const auto& kept = w.World().KeptRoots();
    EXPECT_NE(std::find(kept.begin(), kept.end(), &o), kept.end());
}

TEST_F(IEnumeratorToolsTest, AnActiveComponentInTheSceneIsUsedAndGoesWithItsScene) {
    w.engine.GetScenes().Register(
        "A", [](Engine& e) { e.GetWorld().CreateObject("Scene Tools").AddComponent<IEnumeratorTools>(); });
    w.engine.GetScenes().Register("B", [](Engine&) {});
    w.engine.GetScenes().LoadNow("A");
    int calls = 0;
    IEnumeratorTools::InfiniteLoop([&] { ++calls; });
    ASSERT_TRUE(IEnumeratorTools::instance);
    EXPECT_EQ(IEnumeratorTools::instance->Owner().GetName(), "Scene Tools");
    w.Step(2);
    // One call when the loop starts, then one in each of the two frames.
    EXPECT_EQ(calls, 3);
    w.engine.GetScenes().LoadNow("B");
    w.Step(2);
    EXPECT_EQ(calls, 3);  // the loop ended with its component
    EXPECT_FALSE(IEnumeratorTools::instance);
}

TEST_F(IEnumeratorToolsTest, DelayedCallWaitsOnceWithTheGivenInstruction) {
    // The `open` flag is shared by reference: the predicate built by `wait` reads it, and `during`
    // changes it between frames. `expected` is the number of the frame in which the call must
    // come.
    struct Case {
        const char* name;
        std::function<IEnumeratorTools::WaitInstruction(bool& open)> wait;
        std::function<void(TestWorld&, bool& open)> during;  // runs before each frame
        long long expected;
    };
    // Two seconds at 0.25 a frame take 8 frames; at half speed a frame adds only 0.125, so they
    // take 16. In the predicate cases the flag is set before a step, from the count of frames
    // already run: a count of 4 opens it ahead of frame 5, and a count of 2 ahead of frame 3.
    const std::vector<Case> cases = {
        {"none waits one frame", [](bool&) { return IEnumeratorTools::WaitInstruction{}; }, nullptr, 1},
        {"scaled seconds", [](bool&) { return WaitSeconds{2}; }, nullptr, 8},
        {"scaled seconds at half speed", [](bool&) { return WaitSeconds{2}; },
         [](TestWorld& t, bool&) { t.Time().SetTimeScale(0.5f); }, 16},
        {"real seconds ignore the scale", [](bool&) { return WaitRealSeconds{2}; },
         [](TestWorld& t, bool&) { t.Time().SetTimeScale(0.5f); }, 8},
        {"until a predicate holds", [](bool& open) { return WaitUntil{[&open] { return open; }}; },
         [](TestWorld& t, bool& open) { open = t.Time().FrameCount() >= 4; }, 5},
        {"while a predicate holds", [](bool& open) { return WaitWhile{[&open] { return !open; }}; },
         [](TestWorld& t, bool& open) { open = t.Time().FrameCount() >= 2; }, 3},
        {"end of frame", [](bool&) { return EndOfFrame{}; }, nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case starts the frame count at 0 again and drops the time scale of
        // the case before. DelayedCall is given no engine, so the test relies on it acting on the
        // world made last.
        TestWorld world(0.25f);
        bool open = false;
        long long calledIn = -1;
        IEnumeratorTools::DelayedCall([&] { calledIn = static_cast<long long>(world.Time().FrameCount()); },
                                      c.wait(open));
        // Even the shortest wait must not make the call inside DelayedCall itself.
        EXPECT_EQ(calledIn, -1);
        // The limit of 20 lies above the longest expected wait of 16, so a call that never comes
        // leaves -1 and fails the comparison instead of hanging.
        for (int i = 0; i < 20 && calledIn < 0; ++i) {
            if (c.during) c.during(world, open);
            world.Step();
        }
        EXPECT_EQ(calledIn, c.expected);
    }
}

TEST_F(IEnumeratorToolsTest, InfiniteLoopWithoutOptionsCallsAtOnceThenEveryFrame) {
    int calls = 0;
    RoutineHandle h = IEnumeratorTools::InfiniteLoop([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    w.Step(3);
    EXPECT_EQ(calls, 4);
    IEnumeratorTools::Stop(h);
    w.Step(3);
    EXPECT_EQ(calls, 4);
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(IEnumeratorToolsTest, InfiniteLoopCalledAfterTheWaitFirstCallsAfterIt) {
    auto options = std::make_shared<LoopOptions>();
    options->callOrder = IEnumeratorTools::CallOrder::After;
    options->waitType = WaitSeconds{1};
    std::vector<long long> frames;
    IEnumeratorTools::InfiniteLoop([&] { frames.push_back(Frame()); }, options);
    w.Step(9);
    // Nothing is called at frame 0, and the ninth frame shows that the wait starts over after each
    // call.
    EXPECT_EQ(frames, (std::vector<long long>{4, 8}));
}

TEST_F(IEnumeratorToolsTest, InfiniteLoopReadsItsOptionsAfreshAndEndsWithOnFinish) {
    auto options = std::make_shared<LoopOptions>();
    int calls = 0, finished = 0;
    bool stop = false;
    options->killSwitchPredicate = [&] { return stop; };
    options->onFinishCall = [&] { ++finished; };
    RoutineHandle h = IEnumeratorTools::InfiniteLoop([&] { ++calls; }, options);
    w.Step(2);
    EXPECT_EQ(calls, 3);
    // The loop is already in a one-frame wait here, so it still calls in frame 3. Only then does
    // the one-second wait apply, giving a call in frame 7 and the next wake in frame 11. By frame
    // 10 the count has gone from 3 to 5.
    options->waitType = WaitSeconds{1};  // taken up at the next wait
    w.Step(8);
    EXPECT_EQ(calls, 5);
    // The switch is seen when the loop wakes in frame 11, within the four frames stepped, and it
    // ends the loop before a sixth call.
    stop = true;
    w.Step(4);
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(IEnumeratorToolsTest, AKillSwitchHoldingFromTheStartEndsTheLoopBeforeAnyCall) {
    // Both orders are tried because they reach their first call by different paths: one at once,
    // the other after a wait.
    for (auto order : {IEnumeratorTools::CallOrder::Before, IEnumeratorTools::CallOrder::After}) {
        auto options = std::make_shared<LoopOptions>();
        options->callOrder = order;
        int calls = 0, finished = 0;
        options->killSwitchPredicate = [] { return true; };
        options->onFinishCall = [&] { ++finished; };
        IEnumeratorTools::InfiniteLoop([&] { ++calls; }, options);
        w.Step(3);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(finished, 1);
    }
}

TEST_F(IEnumeratorToolsTest, TimerOnFrameTimeReportsTwiceInTheStartingFrameThenOncePerFrame) {
    std::vector<std::string> calls;
    auto options = std::make_shared<TimerOptions>();
    options->onFinishCall = [&] { calls.push_back("finish@" + std::to_string(Frame())); };
    auto& starter = w.World().CreateObject("starter").AddComponent<FrameStarter>();
    // Starting from a frame hook is what gives two reports in one frame: 0 at the start, then 0.25
    // when the routine resumes later in that same frame.
    starter.atFrame = 1;
    starter.action = [&] {
        IEnumeratorTools::Timer(
            1,
            [&](float t) { calls.push_back(std::to_string(t).substr(0, 4) + "@" + std::to_string(Frame())); },
            options);
    };
    w.Step(6);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"0.00@1", "0.25@1", "0.50@2", "0.75@3", "1.00@4", "finish@4"}));
}

TEST_F(IEnumeratorToolsTest, TimerOnUnscaledFrameTimeIgnoresThePause) {
    w.Time().SetTimeScale(0);
    w.Step();  // a paused frame has passed: scaled duration 0, real duration 0.25
    std::vector<float> scaled, unscaled;
    IEnumeratorTools::Timer(1, [&](float t) { scaled.push_back(t); });
    auto options = std::make_shared<TimerOptions>();
    options->timerIteration = IEnumeratorTools::TimerIteration::UnscaledDeltaTime;
    IEnumeratorTools::Timer(
        1, [&](float t) { unscaled.push_back(t); }, options);
    w.Step(6);
    EXPECT_EQ(unscaled, (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1}));
    // One report at the start and one in each of the six frames. Progress stays at 0, so this
    // timer is still running when the test ends.
    EXPECT_EQ(scaled, std::vector<float>(7, 0.0f));
}

TEST_F(IEnumeratorToolsTest, TimerOnPhysicsStepsAdvancesOncePerStepNotPerFrame) {
    TestWorld world(0.25f);
    world.Time().SetPhysicsStep(0.0625f);  // four steps a frame
    std::vector<float> values;
    int finished = 0;
    auto options = std::make_shared<TimerOptions>();
    options->timerIteration = IEnumeratorTools::TimerIteration::FixedDeltaTime;
    options->onFinishCall = [&] { ++finished; };
    IEnumeratorTools::Timer(
        0.25f, [&](float t) { values.push_back(t); }, options);
    world.Step();
    // The callback receives the fraction of the duration, not seconds: each step of 0.0625 is a
    // quarter of 0.25. All four steps fall in the single frame run here.
    EXPECT_EQ(values, (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1}));
    EXPECT_EQ(finished, 1);
}

TEST_F(IEnumeratorToolsTest, TimerOfZeroDurationReportsOneAtOnce) {
    std::vector<float> values;
    int finished = 0;
    auto options = std::make_shared<TimerOptions>();
    options->onFinishCall = [&] { ++finished; };
    RoutineHandle h = IEnumeratorTools::Timer(
        0, [&](float t) { values.push_back(t); }, options);
    // No frame has been stepped, so the report, the finish call and the end of the routine all
    // happen inside Timer. There is no opening report of 0.
    EXPECT_EQ(values, (std::vector<float>{1}));
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(IEnumeratorToolsTest, AnErrorInACallbackEndsOnlyThatRoutine) {
    int good = 0, bad = 0;
    RoutineHandle failing = IEnumeratorTools::InfiniteLoop([&] {
        // The first call happens inside InfiniteLoop and must succeed; the second, in the first
        // stepped frame, throws. Counting before the throw lets `bad` show that no third call
        // follows.
        if (++bad == 2) throw std::runtime_error("loop failed");
    });
    RoutineHandle healthy = IEnumeratorTools::InfiniteLoop([&] { ++good; });
    w.Step(4);
    EXPECT_FALSE(failing.IsRunning());
    EXPECT_TRUE(healthy.IsRunning());
    EXPECT_EQ(bad, 2);
    // One call at the start and four from the frames, so the other loop lost no frame to the
    // error.
    EXPECT_EQ(good, 5);
    EXPECT_TRUE(capture.Contains("loop failed"));
}
