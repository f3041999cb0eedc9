/*
 * Checks which animation events a state machine calls as time passes over its clip, in what order
 * and with what argument. A test fills a clip with events, plays it in a controller on the object
 * "Obj", and moves time either by one direct Advance or frame by frame with RunFor. The operations
 * on AnimTestTarget write entries such as "Obj:Hit:1" to a shared static journal, and the tests
 * compare that journal with the expected calls. Warnings are counted through a LogCapture that
 * must exist before the machine starts to play.
 */
#include <gtest/gtest.h>

#include "AnimTestSupport.h"

using namespace engine;
using namespace anim_test;

namespace {

class AnimationEvents : public ::testing::Test, public AnimFixture {
protected:
    /// One state playing `clip` at `speed` on an object with an AnimTestTarget.
    AnimationStateMachine& Playing(AnimationClip& clip, float speed = 1) {
        AnimationController& c = assets.Controller(clip.GetName() + "-controller");
        c.states = {AnimAssets::State("Play", &clip, speed)};
        AnimationStateMachine& sm = Animated("Obj", &c);
        // Added after the state machine, so a component that a test adds later stands behind this
        // one in the search for an operation.
        sm.Owner().AddComponent<AnimTestTarget>();
        return sm;
    }
    // Returns the journal itself, not a copy, so a test can also clear it between two phases.
    static std::vector<std::string>& Calls() { return AnimTestTarget::Journal(); }
    // Repeats the whole pattern, not each entry: {"a", "b"} twice gives a, b, a, b. Zero times
    // gives an empty list.
    static std::vector<std::string> Repeat(std::vector<std::string> pattern, int times) {
        std::vector<std::string> out;
        for (int i = 0; i < times; ++i) out.insert(out.end(), pattern.begin(), pattern.end());
        return out;
    }
};

}  // namespace

TEST_F(AnimationEvents, AStepOverSeveralEventsCallsEachOnceInTimeOrder) {
    AnimationClip& clip = assets.Clip("volley", 1);
    // The list order is 0.3, 0.1, 0.2 while the arguments number the events by time, so 1, 2, 3 in
    // the journal shows that time decides the order.
    clip.events = {EventAt(0.3f, "Hit", FloatArgument(3)), EventAt(0.1f, "Hit", FloatArgument(1)),
                   EventAt(0.2f, "Hit", FloatArgument(2))};
    AnimationStateMachine& sm = Playing(clip);
    sm.Advance(0.5f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Obj:Hit:1", "Obj:Hit:2", "Obj:Hit:3"}));
    // This step runs past the end at 1 s and the next lies wholly beyond it; neither may call an
    // event again.
    sm.Advance(1.0f);
    sm.Advance(1.0f);
    EXPECT_EQ(Calls().size(), 3u);
}

TEST_F(AnimationEvents, EventsAtTheStartAndTheEndOfAClipAreCalledOnce) {
    AnimationClip& clip = assets.Clip("edges", 0.5f);
    clip.events = {EventAt(0, "Say", StringArgument("start")), EventAt(0.5f, "Say", StringArgument("end"))};
    Playing(clip);
    // The clip takes half of this second and is held at its end for the rest, where the event at
    // 0.5 must not repeat.
    RunFor(1.0f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Obj:Say:start", "Obj:Say:end"}));
}

TEST_F(AnimationEvents, LoopingClipCallsTheEventsOfEveryLoopAlsoWhenOneStepSpansSeveral) {
    AnimationClip& clip = assets.Clip("loop", 0.5f, true);
    clip.events = {EventAt(0, "Say", StringArgument("top")), EventAt(0.25f, "Hit", FloatArgument(1))};
    AnimationStateMachine& sm = Playing(clip);
    sm.Advance(1.3f);  // loops starting at 0, 0.5 and 1.0; the 1.25 point is passed too
    EXPECT_EQ(Calls(), Repeat({"Obj:Say:top", "Obj:Hit:1"}, 3));

    // Only the journal is reset; the machine stays 0.3 s into its third loop, so the next event is
    // a top and the pattern starts whole.
    Calls().clear();
    RunFor(2.0f);  // frame by frame from 1.3 to 3.3: tops at 1.5 .. 3.0, hits at 1.75 .. 3.25
    EXPECT_EQ(Calls(), Repeat({"Obj:Say:top", "Obj:Hit:1"}, 4));
}

TEST_F(AnimationEvents, BackwardPlayCallsEventsInReverseOrderOnce) {
    AnimationClip& clip = assets.Clip("rewind", 1);
    clip.events = {EventAt(0.1f, "Hit", FloatArgument(1)), EventAt(0.5f, "Hit", FloatArgument(5)),
                   EventAt(0.9f, "Hit", FloatArgument(9))};
    AnimationStateMachine& sm = Playing(clip, -1);
    // Backward play starts at 1.0, so 0.45 s leads to 0.55, just short of the event at 0.5; the
    // next 0.1 s crosses it.
    RunFor(0.45f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Obj:Hit:9"}));
    RunFor(0.1f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Obj:Hit:9", "Obj:Hit:5"}));
    // Far more than the 0.45 s left: the event at 0.1 is called once and the clip then rests at
    // its start.
    sm.Advance(5);
    RunFor(1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Obj:Hit:9", "Obj:Hit:5", "Obj:Hit:1"}));
}

TEST_F(AnimationEvents, BackwardLoopCallsTheEventOnceInEachLoop) {
    AnimationClip& clip = assets.Clip("spin", 0.5f, true);
    clip.events = {EventAt(0.1f, "Hit", FloatArgument(1))};
    AnimationStateMachine& sm = Playing(clip, -1);
    sm.Advance(0.39f);  // from 0.5 back to 0.11: not yet
    EXPECT_TRUE(Calls().empty());
    // Goes from 0.11 to 0.09 and so crosses the event at 0.1.
    sm.Advance(0.02f);
    EXPECT_EQ(Calls().size(), 1u);
    sm.Advance(1.0f);  // two more loops
    EXPECT_EQ(Calls().size(), 3u);
}

TEST_F(AnimationEvents, TheArgumentReachesTheOperationAndAnEmptyOneGivesTheDefault) {
    AnimationClip& clip = assets.Clip("args", 1);
    Argument on;
    on.kind = ArgumentKind::Bool;
    on.boolValue = true;
    // The last event has no argument, so the float operation gets 0 and logs "Obj:Hit:0".
    clip.events = {EventAt(0.1f, "Hit", FloatArgument(2.5f)), EventAt(0.2f, "Say", StringArgument("boom")),
                   EventAt(0.3f, "Flip", on), EventAt(0.4f, "Hit")};
    Playing(clip);
    RunFor(0.5f);
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"Obj:Hit:2.5", "Obj:Say:boom", "Obj:Flip:true", "Obj:Hit:0"}));
}

TEST_F(AnimationEvents, AMissingOperationIsOneWarningNamingItAndOtherEventsGoOn) {
    AnimationClip& clip = assets.Clip("loop", 0.2f, true);
    clip.events = {EventAt(0.05f, "NoSuchOperation"), EventAt(0.1f, "Hit", FloatArgument(1))};
    LogCapture log;
    log.SetEcho(false);
    Playing(clip);
    // Five loops of 0.2 s meet the missing operation five times, yet one warning is expected,
    // while "Hit" is called in each loop.
    RunFor(1.0f);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
    EXPECT_TRUE(
        log.Contains("Animation event 'NoSuchOperation' of clip 'loop' at 0.05 s on 'Obj': no component of "
                     "the object has that operation"));
    EXPECT_EQ(Calls(), Repeat({"Obj:Hit:1"}, 5));
}

TEST_F(AnimationEvents, AnArgumentOfTheWrongKindIsOneWarningAndNoCall) {
    AnimationClip& clip = assets.Clip("wrong", 1);
    // Two separate events make the same mistake with different strings, and together they still
    // give one warning.
    clip.events = {EventAt(0.1f, "Hit", StringArgument("two")),
                   EventAt(0.2f, "Hit", StringArgument("three"))};
    LogCapture log;
    log.SetEcho(false);
    Playing(clip);
    RunFor(0.5f);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("AnimTestTarget.Hit takes a float argument, the event gives a string"));
}

TEST_F(AnimationEvents, TheFirstComponentOfTheAnimatedObjectThatHasTheOperationIsCalled) {
    AnimationClip& clip = assets.Clip("land", 1);
    clip.events = {EventAt(0.5f, "OnCrateLanded")};
    AnimationStateMachine& sm = Playing(clip);  // Obj: state machine, then AnimTestTarget
    auto& second = sm.Owner().AddComponent<AnimTestLandingListener>();
    SceneObject& child = world.World().CreateObject("Child", &sm.Owner().GetTransform());
    child.AddComponent<AnimTestTarget>();
    RunFor(1.0f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Obj:OnCrateLanded"}));  // not the child's, not the listener
    // The listener has the operation too, as a later component of the same object; zero landings
    // show that the search stops at the first match.
    EXPECT_EQ(second.landings, 0);
}

TEST_F(AnimationEvents, AStateChangeMadeByAnEventEndsThatPass) {
    AnimationClip& clip = assets.Clip("jump", 1);
    clip.events = {EventAt(0.1f, "JumpToOther"), EventAt(0.2f, "Hit", FloatArgument(1))};
    AnimationClip& other = assets.Clip("other", 1);
    AnimationController& c = assets.Controller("jumper");
    c.states = {AnimAssets::State("Play", &clip), AnimAssets::State("Other", &other)};
    AnimationStateMachine& sm = Animated("Obj", &c);
    sm.Owner().AddComponent<AnimTestTarget>();
    // One step covers both events. The first switches to "Other", so "Hit" at 0.2, which belongs
    // to the state just left, is dropped.
    sm.Advance(0.5f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Obj:JumpToOther"}));
    EXPECT_EQ(sm.CurrentStateName(), "Other");
}

TEST_F(AnimationEvents, AnEventThatRemovesItsObjectEndsItCleanly) {
    AnimationClip& clip = assets.Clip("vanish", 0.5f, true);
    clip.events = {EventAt(0.2f, "DestroyEnemy"), EventAt(0.3f, "Hit", FloatArgument(1))};
    AnimationStateMachine& sm = Playing(clip);
    // Tells later whether the object still exists; `sm` must not be used once the object has been
    // removed.
    Ref<SceneObject> obj(sm.Owner());
    sm.Advance(0.25f);  // outside a frame: the removal waits for the frame's end
    EXPECT_TRUE(obj);
    // The first frame goes from 0.25 to 0.3, so "Hit" is still called before the removal at that
    // frame's end.
    RunFor(0.2f);
    EXPECT_FALSE(obj);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Obj:DestroyEnemy", "Obj:Hit:1"}));
    RunFor(1.0f);
    EXPECT_EQ(world.engine.Module<AnimationModule>().Count(), 0u);
}
