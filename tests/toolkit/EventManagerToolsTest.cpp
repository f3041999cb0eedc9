/*
 * Runs the event scheduler frame by frame and checks in which frame each kind of entry calls back.
 * `StartEvent` hands a shared entry to a scheduler object, which the first start creates; the
 * scheduler steps its entries once a frame and drops those that finish or fail. Its instance, time
 * values and entry count are static, so tests that need a fresh start build an inner TestWorld and
 * step only that one. Callbacks capture locals by reference, so those locals must outlive the
 * stepping. The first step of a new world is frame 1.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/TestWorld.h"
#include "toolkit/EventManagerTools.h"

using namespace engine;
using DorvanTools::EventEntryBase;
using DorvanTools::EventManagerTools;
using DorvanTools::EventTimeMode;
using testing_support::TestWorld;

namespace {

using Frames = EventEntryBase::DelayedFramesCallEventEntry;
using Delayed = EventEntryBase::DelayedTimeCallEventEntry;
using Predicate = EventEntryBase::DelayedPredicateCallEventEntry;
using LoopPredicate = EventEntryBase::InfiniteLoop_PredicateEventEntry;
using LoopThreshold = EventEntryBase::InfiniteLoop_ThresholdEventEntry;
using LoopDelta = EventEntryBase::InfiniteLoop_DeltaTimeEventEntry;
using Timer = EventEntryBase::Timer_DeltaTimeEventEntry;

// Quarter-second frames keep every time value exact.
class EventManagerToolsTest : public ::testing::Test {
protected:
    // Keeps expected errors out of the test output; they are still captured and can be counted.
    EventManagerToolsTest() { capture.SetEcho(false); }

    // Signed, so that it compares with the -1 that stands for "not called" in the tests below.
    long long Frame() { return static_cast<long long>(w.Time().FrameCount()); }
    /// Starts an entry that never ends, so that the scheduler exists and has run frames.
    void StartScheduler() {
        // The kill switch has to be set, since a loop without one is dropped at its first step.
        // The work callback may stay empty.
        auto keep = std::make_shared<LoopDelta>();
        keep->killSwitchPredicate = [] { return false; };
        EventManagerTools::StartEvent(keep);
    }
    // Reads the scheduler's own list, to be compared with the separately reported `EntriesCount`.
    // Without a scheduler it gives 0.
    std::size_t Listed() {
        return EventManagerTools::instance ? EventManagerTools::instance->DeltaUpdateEntries().size() : 0;
    }

    TestWorld w{0.25f};
    LogCapture capture;
};

}  // namespace

// Nothing exists until an entry is started. The object must be among the kept roots, because
// otherwise a scene load would take the waiting entries with it.
TEST_F(EventManagerToolsTest, SchedulerIsCreatedByTheFirstStartAsAKeptObject) {
    EXPECT_FALSE(EventManagerTools::instance);
    EXPECT_EQ(EventManagerTools::time, 0.0f);  // 0 before the first scheduler frame, also in a new engine
    StartScheduler();
    ASSERT_TRUE(EventManagerTools::instance);
    SceneObject& o = EventManagerTools::instance->Owner();
    EXPECT_EQ(o.GetName(), "EventManagerTools");
    const auto& kept = w.World().KeptRoots();
    EXPECT_NE(std::find(kept.begin(), kept.end(), &o), kept.end());
    EXPECT_EQ(EventManagerTools::EntriesCount(), 1);
}

TEST_F(EventManagerToolsTest, SchedulerPublishesTheFrameTimeValues) {
    StartScheduler();
    w.Step(4);
    w.Time().SetTimeScale(0.5f);
    w.Step();
    // Four frames at full speed give 4 * 0.25 = 1, and one at half speed adds 0.125. Only the
    // unscaled delta keeps the full 0.25.
    EXPECT_FLOAT_EQ(EventManagerTools::time, 1.125f);
    EXPECT_FLOAT_EQ(EventManagerTools::timeScale, 0.5f);
    EXPECT_FLOAT_EQ(EventManagerTools::deltaTime, 0.125f);
    EXPECT_FLOAT_EQ(EventManagerTools::unscaledDeltaTime, 0.25f);
}

// The entry is started before frame 1, so a wait of n frames ends in frame n + 1: 0 calls in frame
// 1 and 3 in frame 4. The default calls in frame 2, just as a wait of 1 would.
TEST_F(EventManagerToolsTest, DelayedFramesCallComesInSchedulerFrameFramesToWaitPlusOne) {
    struct Case {
        int framesToWait;  // -1: the default
        long long expected;
    };
    for (Case c : {Case{0, 1}, Case{-1, 2}, Case{3, 4}}) {
        SCOPED_TRACE(c.framesToWait);
        TestWorld world(0.25f);
        auto e = std::make_shared<Frames>();
        if (c.framesToWait >= 0) e->framesToWait = c.framesToWait;
        long long calledIn = -1;
        e->methodToCall = [&] { calledIn = static_cast<long long>(world.Time().FrameCount()); };
        EventManagerTools::StartEvent(e);
        world.Step(6);
        EXPECT_EQ(calledIn, c.expected);
    }
}

// The call comes in the first frame whose time is strictly greater than start plus wait. In the
// first case frame 48 is exactly at 12 and does not count; frame 49 does.
TEST_F(EventManagerToolsTest, DelayedTimeCallComparesSchedulerTimeWithStartPlusTheWait) {
    struct Case {
        const char* name;
        EventTimeMode mode;
        float timeScale;
        float wait;
        long long expected;  // frame of the call, -1 never
    };
    const std::vector<Case> cases = {
        // Started at time 10: the first frame with time > 12 is frame 49 (12.25).
        {"scaled wait", EventTimeMode::Scaled, 1, 2, 49},
        // At scale 0.5 scaled time moves 0.125 a frame; 2 scaled seconds end past 12.
        {"scaled wait at half speed", EventTimeMode::Scaled, 0.5f, 2, 57},
        // Unscaled: 2 real seconds at scale 0.5 are compared as 10 + 1.
        {"unscaled wait at half speed", EventTimeMode::Unscaled, 0.5f, 2, 49},
        {"no wait calls once time has moved", EventTimeMode::Scaled, 1, 0, 41},
        {"no wait never calls while time stands", EventTimeMode::Scaled, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld world(0.25f);
        StartScheduler();
        world.Step(40);
        // Every case starts at exactly 10, the base of the expected frames. The scale changes only
        // after this point.
        ASSERT_EQ(EventManagerTools::time, 10.0f);
        world.Time().SetTimeScale(c.timeScale);
        auto e = std::make_shared<Delayed>();
        e->eventTimeMode = c.mode;
        e->waitForSeconds = c.wait;
        long long calledIn = -1;
        e->methodToCall = [&] { calledIn = static_cast<long long>(world.Time().FrameCount()); };
        EventManagerTools::StartEvent(e);
        world.Step(40);
        EXPECT_EQ(calledIn, c.expected);
    }
}

// The static time is still 0 when the entry is started, because no scheduler has published the
// engine's 10 s. The limit becomes 0 + 2, and the first scheduler frame, at 10.25, is already past
// it. Measured from the real time, the call would come in frame 49.
TEST_F(EventManagerToolsTest, AnEntryStartedBeforeTheFirstSchedulerFrameMeasuresFromTimeZero) {
    w.Step(40);  // 10 s pass without a scheduler
    auto e = std::make_shared<Delayed>();
    e->waitForSeconds = 2;
    long long calledIn = -1;
    e->methodToCall = [&] { calledIn = Frame(); };
    EventManagerTools::StartEvent(e);
    w.Step();
    EXPECT_EQ(calledIn, 41);
}

// The timer passes on elapsed time divided by duration, so 0.25 s frames over 1 s give four
// reports. The finish call follows in the same frame as the last report, and the entry leaves the
// list in that frame too.
TEST_F(EventManagerToolsTest, TimerReportsItsProgressAndLastExactlyOneThenFinishes) {
    auto e = std::make_shared<Timer>();
    e->duration = 1;
    std::vector<std::string> calls;
    // Cuts "0.250000" down to "0.25", so that reports and the finish call fit into one ordered
    // list.
    e->methodToCall = [&](float t) { calls.push_back(std::to_string(t).substr(0, 4)); };
    e->onFinishCall = [&] { calls.push_back("finish"); };
    EventManagerTools::StartEvent(e);
    w.Step(3);
    EXPECT_EQ(EventManagerTools::EntriesCount(), 1);
    w.Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"0.25", "0.50", "0.75", "1.00", "finish"}));
    EXPECT_EQ(EventManagerTools::EntriesCount(), 0);
    EXPECT_EQ(Listed(), 0u);
}

// The duration is left at its default. The timer must report 1 and finish in its first frame, also
// at scale 0, where no time passes and dividing elapsed time by duration would give no usable
// value.
TEST_F(EventManagerToolsTest, TimerWithoutDurationEndsAtOnceWithOneAlsoInAFrameOfZeroDuration) {
    for (float scale : {1.0f, 0.0f}) {
        SCOPED_TRACE(scale);
        TestWorld world(0.25f);
        world.Time().SetTimeScale(scale);
        auto e = std::make_shared<Timer>();
        std::vector<float> values;
        int finished = 0;
        e->methodToCall = [&](float t) { values.push_back(t); };
        e->onFinishCall = [&] { ++finished; };
        EventManagerTools::StartEvent(e);
        // The two extra frames show that the finished timer reports nothing more.
        world.Step(3);
        EXPECT_EQ(values, (std::vector<float>{1.0f}));
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(EventManagerTools::EntriesCount(), 0);
    }
}

// The first call comes in the first frame after the start, without a wait. Later calls come in the
// first frame strictly more than two waits after the previous one: 100.25 + 2 = 102.25 is not
// enough, so 102.5 is next, then 104.75. The 20 frames end at 105, before a fourth call.
TEST_F(EventManagerToolsTest, ThresholdLoopCallsAtOnceAfterALateStartThenAboutEveryTwoWaits) {
    StartScheduler();
    w.Step(400);
    ASSERT_EQ(EventManagerTools::time, 100.0f);
    auto e = std::make_shared<LoopThreshold>();
    e->waitForSeconds = 1;
    e->killSwitchPredicate = [] { return false; };
    std::vector<float> times;
    e->methodToCall = [&] { times.push_back(EventManagerTools::time); };
    EventManagerTools::StartEvent(e);
    w.Step(20);
    EXPECT_EQ(times, (std::vector<float>{100.25f, 102.5f, 104.75f}));
}

// The kill switch is asked before anything else in a step. `work` also counts calls of
// `waitEvery`, so 0 shows that even the wait condition was not evaluated.
TEST_F(EventManagerToolsTest, LoopsWhoseKillSwitchHoldsAtOnceCallOnlyOnFinishOnce) {
    int work = 0, finished = 0;
    auto predicate = std::make_shared<LoopPredicate>();
    predicate->waitEvery = [&] {
        ++work;
        return true;
    };
    auto threshold = std::make_shared<LoopThreshold>();
    threshold->methodToCall = [&] { ++work; };
    auto delta = std::make_shared<LoopDelta>();
    delta->methodToCall = [&] { ++work; };
    predicate->killSwitchPredicate = threshold->killSwitchPredicate =
        delta->killSwitchPredicate = [] { return true; };
    predicate->onFinishCall = threshold->onFinishCall = delta->onFinishCall = [&] { ++finished; };
    EventManagerTools::StartEvent(predicate);
    EventManagerTools::StartEvent(threshold);
    EventManagerTools::StartEvent(delta);
    w.Step(3);
    EXPECT_EQ(work, 0);
    EXPECT_EQ(finished, 3);
    EXPECT_EQ(EventManagerTools::EntriesCount(), 0);
}

// Both loops share one stop flag, which is raised between frames 6 and 7.
TEST_F(EventManagerToolsTest, LoopsRunUntilTheirKillSwitchHolds) {
    bool stop = false;
    int deltaCalls = 0, predicateFinishes = 0, deltaFinishes = 0;
    auto delta = std::make_shared<LoopDelta>();
    delta->killSwitchPredicate = [&] { return stop; };
    delta->methodToCall = [&] { ++deltaCalls; };
    delta->onFinishCall = [&] { ++deltaFinishes; };
    // The predicate loop's onFinishCall serves the frames in which waitEvery holds as well.
    auto predicate = std::make_shared<LoopPredicate>();
    predicate->killSwitchPredicate = [&] { return stop; };
    predicate->waitEvery = [&] { return Frame() % 2 == 0; };
    predicate->onFinishCall = [&] { ++predicateFinishes; };
    EventManagerTools::StartEvent(delta);
    EventManagerTools::StartEvent(predicate);
    w.Step(6);
    EXPECT_EQ(deltaCalls, 6);
    // `waitEvery` holds in the even frames 2, 4 and 6.
    EXPECT_EQ(predicateFinishes, 3);
    stop = true;
    // Frame 7 sees the flag and makes the final finish calls, which is why the predicate loop
    // reaches 4. Frames 8 and 9 must add nothing.
    w.Step(3);
    EXPECT_EQ(deltaCalls, 6);
    EXPECT_EQ(deltaFinishes, 1);
    EXPECT_EQ(predicateFinishes, 4);
    EXPECT_EQ(EventManagerTools::EntriesCount(), 0);
}

// The list is walked from the newest entry to the oldest, hence c, b, a. `later` has no frames to
// wait and would call in frame 1 if the running walk picked it up; its call in frame 2 shows that
// it did not.
TEST_F(EventManagerToolsTest, LatestStartedEntriesStepFirstAndEntriesStartedInAStepWaitForTheNextFrame) {
    std::vector<std::string> calls;
    auto later = std::make_shared<Frames>();
    later->framesToWait = 0;
    later->methodToCall = [&] { calls.push_back("later" + std::to_string(Frame())); };
    for (const char* name : {"a", "b", "c"}) {
        auto e = std::make_shared<Frames>();
        e->framesToWait = 0;
        std::string n = name;
        // The name is captured by value because it ends with the loop pass, long before the call.
        e->methodToCall = [&, n, later] {
            calls.push_back(n + std::to_string(Frame()));
            if (n == "a") EventManagerTools::StartEvent(later);
        };
        EventManagerTools::StartEvent(e);
    }
    w.Step(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"c1", "b1", "a1", "later2"}));
}

// One entry throws and three lack a function they need. Each must be dropped without calling its
// other callbacks, without a log line and without stopping the entries behind it.
TEST_F(EventManagerToolsTest, FailingStepsDropTheirEntrySilentlyAndTheWalkGoesOn) {
    int calls = 0;
    auto throws = std::make_shared<LoopDelta>();
    throws->killSwitchPredicate = [] { return false; };
    throws->methodToCall = [] { throw std::runtime_error("boom"); };
    auto noPredicate = std::make_shared<Predicate>();
    noPredicate->methodToCall = [&] { ++calls; };
    auto noKillSwitch = std::make_shared<LoopDelta>();
    noKillSwitch->methodToCall = [&] { ++calls; };
    noKillSwitch->onFinishCall = [&] { ++calls; };
    auto noWaitEvery = std::make_shared<LoopPredicate>();
    noWaitEvery->killSwitchPredicate = [] { return false; };
    noWaitEvery->onFinishCall = [&] { ++calls; };
    auto survivor = std::make_shared<Frames>();
    survivor->framesToWait = 0;
    // Adds 100 where the failing entries would add 1, so a total of exactly 100 means that the
    // survivor ran and none of the others did.
    survivor->methodToCall = [&] { calls += 100; };
    EventManagerTools::StartEvent(survivor);  // started first, so walked last
    for (auto e :
         std::vector<std::shared_ptr<EventEntryBase>>{throws, noPredicate, noKillSwitch, noWaitEvery})
        EventManagerTools::StartEvent(e);
    w.Step();
    EXPECT_EQ(calls, 100);
    EXPECT_EQ(EventManagerTools::EntriesCount(), 0);
    EXPECT_EQ(Listed(), 0u);
    EXPECT_TRUE(capture.Lines().empty());
}

// The countdown lives in the entry and is not reset by a new start. After the call in frame 2 it
// is used up, so the restarted entry calls in its first step, frame 4; a fresh one would wait
// until frame 5. Build a new entry to get the full wait again.
TEST_F(EventManagerToolsTest, AnEntryStartedAgainKeepsItsCountedDownState) {
    auto e = std::make_shared<Frames>();
    std::vector<long long> calls;
    e->methodToCall = [&] { calls.push_back(Frame()); };
    EventManagerTools::StartEvent(e);
    w.Step(3);
    EventManagerTools::StartEvent(e);
    w.Step();
    EXPECT_EQ(calls, (std::vector<long long>{2, 4}));
}

TEST_F(EventManagerToolsTest, EntriesSurviveSceneLoads) {
    w.engine.GetScenes().Register("A", [](Engine&) {});
    auto e = std::make_shared<Frames>();
    // Due in frame 4, while the scene is loaded after frame 1, so the wait spans the load.
    e->framesToWait = 3;
    bool called = false;
    e->methodToCall = [&] { called = true; };
    EventManagerTools::StartEvent(e);
    w.Step();
    w.engine.GetScenes().Load("A");
    w.Step(4);
    EXPECT_TRUE(called);
}

// All three starts share one scheduler. Destroying it discards its entries, and the next start
// creates a new scheduler that holds only the new entry.
TEST_F(EventManagerToolsTest, EntriesCountFollowsTheListAlsoAfterTheSchedulerWasDestroyed) {
    for (int i = 0; i < 3; ++i) StartScheduler();
    EXPECT_EQ(EventManagerTools::EntriesCount(), 3);
    w.World().Destroy(EventManagerTools::instance->Owner());
    w.Step();
    EXPECT_FALSE(EventManagerTools::instance);
    EXPECT_EQ(EventManagerTools::EntriesCount(), 0);
    StartScheduler();
    EXPECT_EQ(EventManagerTools::EntriesCount(), 1);
    EXPECT_EQ(Listed(), 1u);
}

// The statics must be cleared when the inner engine ends, even though the fixture's engine is
// still alive. Otherwise entries started in a later engine would measure from an old time.
TEST_F(EventManagerToolsTest, StaticsGoBackToTheirStartValuesWithTheEngine) {
    {
        TestWorld other(0.25f);
        StartScheduler();
        other.Step(8);
        EXPECT_EQ(EventManagerTools::time, 2.0f);
        EXPECT_EQ(EventManagerTools::EntriesCount(), 1);
    }
    EXPECT_FALSE(EventManagerTools::instance);
    EXPECT_EQ(EventManagerTools::time, 0.0f);
    EXPECT_EQ(EventManagerTools::deltaTime, 0.0f);
    EXPECT_EQ(EventManagerTools::EntriesCount(), 0);
}

// The null entry is reported as one logged error and does not throw; the count stays at 0.
TEST_F(EventManagerToolsTest, StartingAnEmptyEntryIsAnErrorAndStartsNothing) {
    EventManagerTools::StartEvent(nullptr);
    EXPECT_EQ(capture.Count(LogLevel::Error,
                            "EventManagerTools.StartEvent: the entry to start is empty; nothing was started"),
              1);
    EXPECT_EQ(EventManagerTools::EntriesCount(), 0);
}
