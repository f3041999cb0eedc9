/*
 * Pins down the frame on which a coroutine resumes after waiting on time, the end of a frame,
 * physics, a condition, a completion, another routine or a scene load. The free functions are
 * small coroutines that await something and then call Mark on a Script, which stores a label with
 * the current frame number. A test starts them on the script, advances the world with Step and
 * compares the stored marks. The frame count is 0 when a test begins, so Step(n) from there ends
 * on frame n.
 */
#include <gtest/gtest.h>

#include "support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

/// Runs one routine given as a function and records the frame of each step.
class Script : public Component {
    ENGINE_COMPONENT(Script, Component)
public:
    std::vector<std::string> marks;
    void Mark(const std::string& what) {
        marks.push_back(what + "@" + std::to_string(Engine::Get().GetTime().FrameCount()));
    }
    void OnPhysics() override { ++physicsSteps; }
    int physicsSteps = 0;
};
ENGINE_DEFINE_TYPE(Script)

class Routines : public ::testing::Test {
protected:
    // The world must be declared first, because the object and the script below are created in it
    // while the fixture is being built.
    TestWorld w{0.1f};
    SceneObject& o = w.World().CreateObject("o");
    Script& s = o.AddComponent<Script>();
};

Routine RealSeconds(Script& s) {
    co_await WaitRealSeconds{0.3f};
    s.Mark("real");
}
Routine ScaledSeconds(Script& s) {
    co_await WaitSeconds{0.3f};
    s.Mark("scaled");
}
Routine EndOfFrameTwice(Script& s) {
    co_await EndOfFrame{};
    s.Mark("eof");
    co_await EndOfFrame{};
    s.Mark("eof");
}
Routine NextPhysics(Script& s) {
    co_await NextPhysicsStep{};
    s.Mark("physics" + std::to_string(s.physicsSteps));
}
// The flag is taken by reference so that the test can change it while the routine is suspended; it
// must outlive the routine.
Routine Until(Script& s, bool& flag) {
    co_await WaitUntil([&flag] { return flag; });
    s.Mark("until");
    co_await WaitWhile([&flag] { return flag; });
    s.Mark("while");
}
Routine Awaits(Script& s, Completion<int> c) {
    int v = co_await c;
    s.Mark("value" + std::to_string(v));
}
Routine Forever(Script& s) {
    for (;;) {
        s.Mark("tick");
        co_await NextFrame{};
    }
}
Routine AwaitHandle(Script& s, RoutineHandle h) {
    co_await h;
    s.Mark("other ended");
}

}  // namespace

TEST_F(Routines, RealSecondsIgnoreTheTimeScaleAndScaledSecondsFollowIt) {
    w.Time().SetTimeScale(0.5f);
    s.StartRoutine(RealSeconds(s));
    s.StartRoutine(ScaledSeconds(s));
    w.Step(8);
    // A frame lasts 0.1 s, so 0.3 real seconds end on frame 3. At scale 0.5 a frame adds 0.05
    // scaled seconds, so the same wait takes 6 frames.
    EXPECT_EQ(s.marks, (std::vector<std::string>{"real@3", "scaled@6"}));
}

TEST_F(Routines, EndOfFrameResumesThisFrameOnceAndPhysicsAfterTheNextStep) {
    s.StartRoutine(EndOfFrameTwice(s));
    w.Step(2);
    // Started outside a frame: the first end of frame is that of frame 1.
    EXPECT_EQ(s.marks, (std::vector<std::string>{"eof@1", "eof@2"}));
    s.marks.clear();
    s.StartRoutine(NextPhysics(s));
    w.Step();
    ASSERT_EQ(s.marks.size(), 1u);
    // The counter has also run through the two earlier frames, so the expected value is worked
    // back from the total: with 15 steps in all, the first of the last five is 15 - 4 = 11.
    EXPECT_EQ(s.marks[0],
              "physics" + std::to_string(s.physicsSteps - 4) + "@3");  // after the first of 5 steps
}

TEST_F(Routines, ConditionsAreCheckedFromTheNextFrame) {
    bool flag = true;
    s.StartRoutine(Until(s, flag));
    w.Step();
    EXPECT_EQ(s.marks, (std::vector<std::string>{"until@1"}));
    w.Step(2);
    EXPECT_EQ(s.marks.size(), 1u);
    flag = false;
    w.Step();
    EXPECT_EQ(s.marks.back(), "while@4");
}

TEST_F(Routines, CompletionsResumeTheFrameAfterTheyComplete) {
    Completion<int> c;
    s.StartRoutine(Awaits(s, c));
    w.Step(2);
    EXPECT_TRUE(s.marks.empty());
    c.Complete(42);
    w.Step();
    EXPECT_EQ(s.marks, (std::vector<std::string>{"value42@3"}));
}

TEST_F(Routines, StopByHandleAndAwaitAnotherRoutine) {
    RoutineHandle h = s.StartRoutine(Forever(s));
    s.StartRoutine(AwaitHandle(s, h));
    w.Step(2);
    s.StopRoutine(h);
    EXPECT_FALSE(h.IsRunning());
    w.Step(2);
    // The mark at frame 0 shows that StartRoutine runs the body up to its first wait at once. The
    // waiting routine resumes one frame after the stop.
    EXPECT_EQ(s.marks, (std::vector<std::string>{"tick@0", "tick@1", "tick@2", "other ended@3"}));
}

TEST_F(Routines, AsyncSceneLoadCanBeAwaited) {
    Scenes& scenes = w.engine.GetScenes();
    scenes.SetBuildList({"Here", "There"});
    scenes.Register("Here", [](Engine&) {});
    scenes.Register("There", [](Engine& e) { e.GetWorld().CreateObject("there"); });
    // The script lives on this object, so it has to survive the scene change to record its mark.
    w.World().KeepAcrossLoads(o);
    SceneLoadHandle op = scenes.LoadAsync("There");
    auto waitLoad = [](Script& s, SceneLoadHandle op) -> Routine {
        co_await *op;
        s.Mark("loaded");
    };
    s.StartRoutine(waitLoad(s, op));
    w.Step(3);
    EXPECT_EQ(s.marks, (std::vector<std::string>{"loaded@3"}));
    EXPECT_EQ(scenes.ActiveName(), "There");
}

TEST_F(Routines, StoppedComponentRoutinesDoNotOutliveDestructionOfTheComponent) {
    RoutineHandle h = s.StartRoutine(Forever(s));
    w.World().Destroy(s);
    w.Step();
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(w.engine.Routines().Count(), 0u);
}
