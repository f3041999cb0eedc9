/*
 * Tests sequences of steps that are built by chained calls and advanced once per frame by a runner
 * living on a scene object. Run() registers a sequence with the runner, which walks its
 * registrations from the newest to the oldest and lets go of a sequence whose steps are used up.
 * Waits measure from the moment they were appended and not from the moment their turn comes, which
 * decides many of the expected frames. The tests step a world by hand and compare the frame in
 * which a callback ran, the number of registrations and the captured log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/TestWorld.h"
#include "toolkit/SequenceBuilder.h"

using namespace engine;
using DorvanTools::SequenceBuilder;
using DorvanTools::SequencerTools;
using testing_support::TestWorld;

namespace {

// Quarter-second frames keep every clock value exact in binary floating point.
class SequenceBuilderTest : public ::testing::Test {
protected:
    SequenceBuilderTest() { capture.SetEcho(false); }

    // Reads the fixture's own world. Tests that build a nested TestWorld have to ask that one's
    // clock instead.
    std::uint64_t Frame() { return w.Time().FrameCount(); }
    /// Runs frames until `done` or `limit` frames; returns the frame it became true in, or -1.
    long long StepUntil(const std::function<bool()>& done, int limit = 80) {
        for (int i = 0; i < limit; ++i) {
            w.Step();
            if (done()) return static_cast<long long>(Frame());
        }
        return -1;
    }
    // Gives 0 both for an idle runner and for none at all, and does not create one by asking.
    // Tests that care about the difference check the instance itself.
    std::size_t Registered() {
        return SequencerTools::instance ? SequencerTools::instance->Sequences().size() : 0;
    }

    TestWorld w{0.25f};
    LogCapture capture;
};

}  // namespace

TEST_F(SequenceBuilderTest, RunOfAnEmptySequenceWarnsAndRegistersNothing) {
    // The warning comes instead of a registration, so not even the runner is created.
    SequenceBuilder::Sequence()->Run();
    EXPECT_EQ(capture.Count(LogLevel::Warning,
                            "No events were registered to the sequence, please register events or remove "
                            "unnecessary code."),
              1);
    EXPECT_FALSE(SequencerTools::instance);
}

TEST_F(SequenceBuilderTest, ConsecutiveCallbacksRunInOrderInTheFirstFrameAndTheSequenceLeavesThen) {
    std::vector<std::string> calls;
    SequenceBuilder::Sequence()
        ->Append([&] { calls.push_back("a"); })
        ->Append([&] { calls.push_back("b"); })
        ->Run();
    EXPECT_TRUE(calls.empty());  // the first advance comes in the runner's next frame hook
    EXPECT_EQ(Registered(), 1u);
    w.Step();
    // A callback is over as soon as it has run, so one advance goes straight on to the next step
    // and both share the frame.
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Registered(), 0u);
}

TEST_F(SequenceBuilderTest, RunnerIsAKeptSceneObjectNamedSequencerTools) {
    SequenceBuilder::Sequence()->Append([] {})->Run();
    ASSERT_TRUE(SequencerTools::instance);
    SceneObject& o = SequencerTools::instance->Owner();
    EXPECT_EQ(o.GetName(), "Sequencer Tools");
    // Being among the kept roots is what lets the runner outlive a scene load.
    const auto& kept = w.World().KeptRoots();
    EXPECT_NE(std::find(kept.begin(), kept.end(), &o), kept.end());
}

namespace {
// Frames count from 1 and last a quarter of a second, so an expected frame of 12 means three real
// seconds after the wait was appended.
struct WaitCase {
    const char* name;
    float seconds;
    bool ignoreTimeScale;
    std::function<float(int frame)> scaleAt;  // time scale in force during a frame
    long long expectedFrame;                  // frame in which the step after the wait runs; -1 never
};
}  // namespace

TEST_F(SequenceBuilderTest, WaitForSecondsMeasuresRealTimeScaledByTheCurrentTimeScale) {
    // A scaled wait ends once the real seconds since its append, times the scale now in force,
    // reach the target, equality included. With scale 2 and a target of 2, frame 4 gives 1 x 2 =
    // 2. In the pause case frame 20 still gives 5 x 0 = 0, while frame 21 gives 5.25 x 1, far
    // above 3.
    const std::vector<WaitCase> cases = {
        {"three seconds at scale 1", 3, false, [](int) { return 1.0f; }, 12},
        {"scale 2 halves the wait", 2, false, [](int) { return 2.0f; }, 4},
        {"scale 0 never ends a scaled wait", 3, false, [](int) { return 0.0f; }, -1},
        {"ignoreTimeScale ends after real time at scale 0", 3, true, [](int) { return 0.0f; }, 12},
        // Paused for 5 real seconds, then back to 1: the paused time counts as well.
        {"a pause does not lengthen the wait", 3, false, [](int f) { return f <= 20 ? 0.0f : 1.0f; }, 21},
        // 3 real seconds at scale 1, then 0.5: the whole span reads half, 4 s are reached at 8 s.
        {"a new scale rescales the whole elapsed span", 4, false, [](int f) { return f <= 12 ? 1.0f : 0.5f; },
         32},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world per case starts the clock and the runner afresh. It is the current engine
        // while it lives, so Run() registers with its runner and not with the fixture's.
        TestWorld world(0.25f);
        bool ran = false;
        SequenceBuilder::Sequence()
            ->WaitForSeconds(c.seconds, c.ignoreTimeScale)
            ->Append([&] { ran = true; })
            ->Run();
        long long frame = -1;
        // Sixty frames are 15 real seconds, well beyond 32, the latest frame expected, so a wait
        // still open by then counts as never ending.
        for (int f = 1; f <= 60 && frame < 0; ++f) {
            // Set before the step so that the scale is already in force during frame f.
            world.Time().SetTimeScale(c.scaleAt(f));
            world.Step();
            if (ran) frame = f;
        }
        EXPECT_EQ(frame, c.expectedFrame);
    }
}

TEST_F(SequenceBuilderTest, WaitsMeasureFromTheMomentTheyWereAppended) {
    std::vector<std::uint64_t> frames;
    SequenceBuilder::Sequence()
        ->WaitForSeconds(2)
        ->Append([&] { frames.push_back(Frame()); })
        ->WaitForSeconds(2)
        ->Append([&] { frames.push_back(Frame()); })
        ->Run();
    w.Step(20);
    // Both waits were appended at time 0, so both are over at two seconds, which is frame 8.
    // Measured one after the other, the second would end in frame 16.
    EXPECT_EQ(frames, (std::vector<std::uint64_t>{8, 8}));
}

TEST_F(SequenceBuilderTest, WaitForFramesCountsFramesSinceItWasAppended) {
    struct Case {
        int frames;
        long long expected;
    };
    // The waits are appended in frame 0 and first checked in frame 1. By then 0, 1 and the
    // negative count are all satisfied, while 3 has to wait for frame 3.
    for (Case c : {Case{0, 1}, Case{1, 1}, Case{3, 3}, Case{-2, 1}}) {
        SCOPED_TRACE(c.frames);
        TestWorld world(0.25f);
        long long ranIn = -1;
        SequenceBuilder::Sequence()
            ->WaitForFrames(c.frames)
            ->Append([&] { ranIn = static_cast<long long>(world.Time().FrameCount()); })
            ->Run();
        world.Step(6);
        EXPECT_EQ(ranIn, c.expected);
    }
}

namespace {
/// Runs `action` in its frame hook of the given frame.
class FrameCaller : public Component {
    ENGINE_COMPONENT(FrameCaller, Component)
public:
    std::uint64_t atFrame = 0;
    std::function<void()> action;
    void OnFrame() override {
        // Equality limits the action to a single frame. The check for an empty action is needed
        // because calling an empty std::function throws.
        if (Engine::Get().GetTime().FrameCount() == atFrame && action) action();
    }
};
ENGINE_DEFINE_TYPE(FrameCaller)
}  // namespace

TEST_F(SequenceBuilderTest, WaitForFramesAppendedInsideAFrameCountsFromThatFrame) {
    // The caller's frame hook runs before the runner's, so a sequence run from it is advanced in
    // the same frame: WaitForFrames(0) is over at once, WaitForFrames(1) in the next frame.
    for (int n : {0, 1}) {
        SCOPED_TRACE(n);
        TestWorld world(0.25f);
        auto& caller = world.World().CreateObject("caller").AddComponent<FrameCaller>();
        SequenceBuilder::Sequence()
            ->WaitUntil([] { return false; })
            ->Run();  // creates the runner after the caller
        long long ranIn = -1;
        caller.atFrame = 2;
        caller.action = [&] {
            SequenceBuilder::Sequence()
                ->WaitForFrames(n)
                ->Append([&] { ranIn = static_cast<long long>(world.Time().FrameCount()); })
                ->Run();
        };
        world.Step(4);
        EXPECT_EQ(ranIn, 2 + n);
    }
}

TEST_F(SequenceBuilderTest, TimerReportsRisingProgressOncePerFrameEndingWithExactlyOne) {
    std::vector<float> values;
    SequenceBuilder::Sequence()->Timer(2, [&](float t) { values.push_back(t); })->Run();
    // Two seconds take eight frames, and the first report is 0.25 / 2 = 0.125. The four extra
    // frames would reveal a report after the end.
    w.Step(12);
    ASSERT_EQ(values.size(), 8u);
    for (std::size_t i = 1; i < values.size(); ++i) EXPECT_GT(values[i], values[i - 1]);
    EXPECT_FLOAT_EQ(values.front(), 0.125f);
    EXPECT_EQ(values.back(), 1.0f);
    EXPECT_EQ(Registered(), 0u);
}

TEST_F(SequenceBuilderTest, TimerIterationModeDecidesWhetherTheTimeScaleApplies) {
    std::vector<float> scaled, unscaled;
    // The scale is 0 before either timer starts, so only the unscaled one can make progress.
    w.Time().SetTimeScale(0);
    SequenceBuilder::Sequence()->Timer(1, [&](float t) { scaled.push_back(t); })->Run();
    SequenceBuilder::Sequence()
        ->Timer(
            1, [&](float t) { unscaled.push_back(t); }, SequenceBuilder::TimerIterationMode::DeltaUnscaled)
        ->Run();
    w.Step(6);
    // The timer has left after its fourth report, so the last two frames add nothing. The paused
    // one is called in all six frames and stays registered.
    EXPECT_EQ(unscaled, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(scaled, std::vector<float>(6, 0.0f));  // paused: never moves, never ends
    EXPECT_EQ(Registered(), 1u);
}

TEST_F(SequenceBuilderTest, TimerOfZeroDurationReportsOneAndEnds) {
    std::vector<float> values;
    bool after = false;
    SequenceBuilder::Sequence()
        ->Timer(0, [&](float t) { values.push_back(t); })
        ->Append([&] { after = true; })
        ->Run();
    w.Step(3);
    // A zero duration yields one report of 1 and not an undefined 0 / 0, and the next step still
    // gets its turn.
    EXPECT_EQ(values, (std::vector<float>{1.0f}));
    EXPECT_TRUE(after);
    EXPECT_EQ(Registered(), 0u);
}

TEST_F(SequenceBuilderTest, ASequenceRunTwiceAdvancesTwicePerFrameAndBothRegistrationsLeave) {
    int calls = 0;
    auto seq = SequenceBuilder::Sequence()->WaitForFrames(2)->Append([&] { ++calls; });
    // Each Run() adds another registration of the same object, so both draw on one queue of steps
    // and the callback can run only once.
    seq->Run();
    seq->Run();
    EXPECT_EQ(Registered(), 2u);
    w.Step();
    EXPECT_EQ(Registered(), 2u);
    // The advance that finishes it removes the first registration, one the walk has not reached
    // yet; the other one leaves at its next advance, which finds the queue empty.
    w.Step();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Registered(), 1u);
    w.Step();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Registered(), 0u);
}

TEST_F(SequenceBuilderTest, DestroyStopsASequenceAndRunContinuesWhereItStopped) {
    std::vector<std::string> calls;
    auto seq =
        SequenceBuilder::Sequence()->Append([&] { calls.push_back("a"); })->WaitForFrames(3)->Append([&] {
            calls.push_back("b");
        });
    seq->Run();
    w.Step();
    seq->Destroy();
    // The sequence gets no advance in these six frames, but its wait counts frames since the
    // append and so runs out all the same.
    w.Step(6);
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
    // Only the last callback is counted. The wait had already been taken off the queue as the
    // current step when the sequence was stopped.
    EXPECT_EQ(seq->PendingEventCount(), 1u);
    seq->Run();
    w.Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));  // the wait was long over
    seq->Run();                                              // nothing left to run
    // The single warning belongs to the last Run(). The one before it still found a callback to
    // run.
    EXPECT_EQ(capture.CountLevel(LogLevel::Warning), 1);
}

TEST_F(SequenceBuilderTest, DestroyOfAnUnregisteredSequenceDoesNothing) {
    bool ran = false;
    auto seq = SequenceBuilder::Sequence()->Append([&] { ran = true; });
    // The sequence holds a step but was never run, so there is no registration to take out and the
    // call must not start it either.
    seq->Destroy();
    EXPECT_TRUE(SequencerTools::instance);  // the runner may be created
    w.Step(2);
    EXPECT_FALSE(ran);
    EXPECT_EQ(Registered(), 0u);
}

TEST_F(SequenceBuilderTest, SceneLoadDropsEveryRunningSequenceButKeepsTheRunner) {
    w.engine.GetScenes().Register("A", [](Engine&) {});
    w.engine.GetScenes().Register("B", [](Engine&) {});
    w.engine.GetScenes().LoadNow("A");
    bool ran = false;
    SequenceBuilder::Sequence()->WaitForSeconds(1)->Append([&] { ran = true; })->Run();
    w.Step();
    // Held separately so that the check after the load is about this very runner and not a
    // replacement.
    Ref<SequencerTools> runner = SequencerTools::instance;
    w.engine.GetScenes().Load("B");
    // Ten frames are 2.5 seconds, well past the one-second wait, so a sequence that survived the
    // load would have run its callback.
    w.Step(10);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(runner);
    EXPECT_EQ(Registered(), 0u);
    // It still runs sequences afterwards.
    SequenceBuilder::Sequence()->Append([&] { ran = true; })->Run();
    w.Step();
    EXPECT_TRUE(ran);
}

TEST_F(SequenceBuilderTest, ADestroyedRunnerIsReplacedOnNextUse) {
    SequenceBuilder::Sequence()->Append([] {})->Run();
    Ref<SequencerTools> first = SequencerTools::instance;
    w.World().Destroy(first->Owner());
    // Lets the destruction take effect. The instance then reads as empty, which is what makes the
    // next Run() create a new runner.
    w.Step();
    EXPECT_FALSE(SequencerTools::instance);
    bool ran = false;
    SequenceBuilder::Sequence()->Append([&] { ran = true; })->Run();
    ASSERT_TRUE(SequencerTools::instance);
    EXPECT_EQ(SequencerTools::instance->Owner().GetName(), "Sequencer Tools");
    w.Step();
    EXPECT_TRUE(ran);
}

TEST_F(SequenceBuilderTest, ARunnerFromAnEndedEngineReadsEmptyAndANewOneIsMade) {
    {
        TestWorld other(0.25f);
        // This sequence never finishes, so the engine ends while its runner still has work
        // registered.
        SequenceBuilder::Sequence()->WaitUntil([] { return false; })->Run();
        EXPECT_TRUE(SequencerTools::instance);
    }
    // The static reference outlives the engine whose runner it named, so it has to read as empty
    // and not point at a dead object.
    EXPECT_FALSE(SequencerTools::instance);
    bool ran = false;
    SequenceBuilder::Sequence()->Append([&] { ran = true; })->Run();
    w.Step();
    EXPECT_TRUE(ran);
}

TEST_F(SequenceBuilderTest, CallbacksDestroyingOtherSequencesDuringTheWalkSkipWhatIsGone) {
    // Sequences A, B, C, D registered in that order are walked D, C, B, A. In its first advance
    // one of them destroys others; each advance is logged by a long timer.
    struct Case {
        // The destroyer acts on the letters in destroyed from left to right, inside its own
        // advance. The names in firstFrame are those that still got a turn in that frame.
        const char* name;
        char destroyer;
        std::string destroyed;
        std::vector<std::string> firstFrame;
    };
    // Removing entries during the walk shifts the ones that remain. In the third case C is at
    // index 2 of A, B, C, D. Once D and A are gone the list is B, C, so stepping down to index 1
    // would advance C twice. B must come next, and exactly once.
    const std::vector<Case> cases = {
        {"all below the walk", 'D', "ABC", {"D"}},
        {"the bottom one", 'D', "A", {"D", "C", "B"}},
        {"one above and one below", 'C', "DA", {"D", "C", "B"}},
        {"only ones already walked", 'B', "CD", {"D", "C", "B", "A"}},
        {"itself and the next one", 'C', "CB", {"D", "C", "A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld world(0.25f);
        std::vector<std::string> log;
        // Keeps hold of every sequence by name, so a callback can destroy the others while the
        // runner is walking them.
        std::map<char, std::shared_ptr<SequenceBuilder>> seqs;
        bool fired = false;
        for (char name : std::string("ABCD")) {
            // The name is copied because the loop variable is gone by the time the timers report.
            // A duration of 100 seconds keeps every sequence registered through the frame.
            seqs[name] = SequenceBuilder::Sequence()->Timer(100, [&, name](float) {
                log.push_back(std::string(1, name));
                if (name == c.destroyer && !fired) {
                    fired = true;
                    for (char d : c.destroyed) seqs[d]->Destroy();
                }
            });
            seqs[name]->Run();
        }
        world.Step();
        EXPECT_EQ(log, c.firstFrame);
        EXPECT_EQ(SequencerTools::instance->Sequences().size(), 4 - c.destroyed.size());
    }
}

TEST_F(SequenceBuilderTest, AFailingCallbackIsLoggedCountsAsRunAndTheRestOfTheWalkWaitsAFrame) {
    std::vector<std::string> calls;
    // Registered A then B: B is walked first.
    SequenceBuilder::Sequence()->Append([&] { calls.push_back("a" + std::to_string(Frame())); })->Run();
    SequenceBuilder::Sequence()
        ->Append([&] {
            calls.push_back("throw" + std::to_string(Frame()));
            // The exception leaves the whole walk and not just this sequence, so A, which would
            // come next, gets no turn in frame 1.
            throw std::runtime_error("boom");
        })
        ->Append([&] { calls.push_back("b" + std::to_string(Frame())); })
        ->Run();
    w.Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"throw1"}));
    EXPECT_EQ(capture.CountLevel(LogLevel::Error), 1);
    EXPECT_TRUE(capture.Contains("boom"));
    EXPECT_EQ(Registered(), 2u);  // the failing one stays registered
    w.Step();
    // The throwing callback is not repeated, since it counts as done. Frame 2 goes on with the
    // rest of B and then reaches A, which gives b2 before a2.
    EXPECT_EQ(calls, (std::vector<std::string>{"throw1", "b2", "a2"}));
    EXPECT_EQ(Registered(), 0u);
}

TEST_F(SequenceBuilderTest, AFinishedTestFailingWhenTheNextStepIsTakenEndsTheSequenceSilently) {
    bool after = false;
    SequenceBuilder::Sequence()
        ->WaitUntil([]() -> bool { throw std::runtime_error("predicate"); })
        ->Append([&] { after = true; })
        ->Run();
    w.Step();  // asked after the step's update: leaves to the runner and is logged
    EXPECT_EQ(capture.CountLevel(LogLevel::Error), 1);
    EXPECT_EQ(Registered(), 1u);
    w.Step();  // asked before taking the next step: the sequence ends, nothing logged
    EXPECT_EQ(capture.CountLevel(LogLevel::Error), 1);
    EXPECT_EQ(Registered(), 0u);
    // The callback behind the failed test is dropped with the sequence and does not run as if the
    // wait had ended.
    EXPECT_FALSE(after);
}

TEST_F(SequenceBuilderTest, AStepAfterAWaitRunsInTheFrameTheWaitIsFoundOver) {
    bool open = false;
    long long ranIn = -1;
    SequenceBuilder::Sequence()
        ->WaitUntil([&] { return open; })
        ->Append([&] { ranIn = static_cast<long long>(Frame()); })
        ->Run();
    w.Step(4);
    // Opened between frames 4 and 5. The advance in frame 5 finds the wait over and runs the
    // callback at once, not in frame 6.
    open = true;
    w.Step();
    EXPECT_EQ(ranIn, 5);
    EXPECT_EQ(Registered(), 0u);
}
