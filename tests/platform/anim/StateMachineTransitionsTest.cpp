/*
 * Checks when a state machine changes state and what a change does to its parameters, time and
 * pose. The first tests each take one rule, such as triggers, exit times, any-state transitions,
 * comparisons, Play or cross-fades, and follow it frame by frame. The parameterized suite at the
 * end runs scripts of parameter changes and waits against controllers built by AnimAssets. Setting
 * a parameter doesn't change the state by itself: the machine acts on it in a later frame, so a
 * test must let time pass before it looks.
 */
#include <gtest/gtest.h>

#include "AnimTestSupport.h"

using namespace engine;
using namespace anim_test;

namespace {

class StateMachineTransitions : public ::testing::Test, public AnimFixture {
protected:
    /// An animated object that also carries the operations its clips' events call.
    AnimationStateMachine& Game(const std::string& name, AnimationController& c,
                                std::initializer_list<const char*> children) {
        AnimationStateMachine& sm = Animated(name, &c, children);
        sm.Owner().AddComponent<AnimTestTarget>();
        return sm;
    }
};

// Height of the animated object, which the crate's drop clip moves between 5 and 0.
float Y(AnimationStateMachine& sm) { return sm.Owner().GetTransform().LocalPosition().y; }

// Angle between the two rotations, so one number near zero replaces a comparison of components.
float DegreesFrom(Quat actual, Vec3 expectedEuler) { return Quat::Angle(actual, Quat::Euler(expectedEuler)); }

}  // namespace

TEST_F(StateMachineTransitions, TriggerStaysSetUntilATransitionConsumesIt) {
    auto& crate = Game("Crate", assets.Crate(), {"Lid"});
    crate.SetTrigger("Open");
    RunFor(0.5f);
    // Drop -> Open waits for the exit time; the trigger waits with it.
    EXPECT_EQ(crate.CurrentStateName(), "Drop");
    EXPECT_TRUE(crate.GetBool("Open"));
    // 1.05 s in total is 21 frames: the drop ends with the 20th and the change comes in the 21st.
    RunFor(0.55f);
    EXPECT_EQ(crate.CurrentStateName(), "Open");
    EXPECT_FALSE(crate.GetBool("Open"));

    // A trigger no transition of the current state names stays set, and is taken once one does.
    crate.SetTrigger("Open");
    RunFor(1.0f);
    EXPECT_EQ(crate.CurrentStateName(), "Open");
    EXPECT_TRUE(crate.GetBool("Open"));
    // Clears the trigger without any transition having taken it.
    crate.ResetTrigger("Open");
    EXPECT_FALSE(crate.GetBool("Open"));
}

TEST_F(StateMachineTransitions, ExitTimeHoldsTheStateUntilItsClipHasPlayedThatFar) {
    auto& crate = Game("Crate", assets.Crate(), {"Lid"});
    crate.SetTrigger("Open");
    RunFor(1.0f);  // 20 frames: the drop has played exactly once
    EXPECT_EQ(crate.CurrentStateName(), "Drop");
    EXPECT_FLOAT_EQ(Y(crate), 0.0f);
    // The exit time reached at the end of the 20th frame is acted on in this one.
    world.Step();
    EXPECT_EQ(crate.CurrentStateName(), "Open");
    // The frame that makes the change already plays the new state for its full length: 0.05 s of a
    // 0.5 s clip is 0.1.
    EXPECT_NEAR(crate.NormalizedTime(), kFrame / 0.5f, 1e-5);
}

TEST_F(StateMachineTransitions, CrateDropsLandsOnceOpensAndClosesWhileItsBackwardLandingIsIgnored) {
    // Uses Animated and not Game: an AnimTestTarget on the crate would come first and take the
    // landing event away from the listener.
    auto& crate = Animated("Crate", &assets.Crate(), {"Lid"});
    auto& listener = crate.Owner().AddComponent<AnimTestLandingListener>();
    Transform& lid = Child(crate, "Lid");

    // A purchase sets "Open" at once and again one frame later.
    crate.SetTrigger("Open");
    world.Step();
    // The first set is still waiting for the end of the drop, so this one changes nothing; a
    // trigger is set or not set and keeps no count.
    crate.SetTrigger("Open");
    EXPECT_NEAR(Y(crate), 4.75f, 1e-4);  // one frame into a 5 m drop over 1 s
    RunFor(0.85f);
    EXPECT_EQ(listener.landings, 1);  // the event at 0.9 s
    // Brings the total to 1.5 s: 1 s of drop and the 0.5 s in which the lid opens fully.
    RunFor(0.6f);
    EXPECT_EQ(crate.CurrentStateName(), "Open");
    EXPECT_LT(DegreesFrom(lid.LocalRotation(), {-110, 0, 0}), 0.01f);
    EXPECT_FALSE(crate.GetBool("Open"));  // both sets were consumed by the one transition
    // A leftover trigger or a repeated landing would show up during these two seconds.
    RunFor(2.0f);
    EXPECT_EQ(crate.CurrentStateName(), "Open");

    crate.SetTrigger("Close");
    world.Step();
    EXPECT_EQ(crate.CurrentStateName(), "Close");
    EXPECT_FLOAT_EQ(crate.CurrentStateSpeed(), -1.0f);
    // With the frame above this makes 0.55 s, enough to play the 0.5 s lid clip back to its start.
    RunFor(0.5f);
    EXPECT_LT(DegreesFrom(lid.LocalRotation(), {0, 0, 0}), 0.01f);
    // Leaves time for the change to "Leave" and the whole 1 s drop clip in reverse.
    RunFor(1.2f);
    EXPECT_EQ(crate.CurrentStateName(), "Leave");
    EXPECT_FLOAT_EQ(Y(crate), 5.0f);  // the drop played backwards: it rose away
    EXPECT_EQ(listener.landings, 1);
    EXPECT_EQ(listener.ignored, 1);  // the landing point was passed backwards
}

TEST_F(StateMachineTransitions, GateOpensAndClosesOnItsBoolean) {
    auto& gate = Animated("Gate", &assets.Gate(), {"Bar"});
    Transform& bar = Child(gate, "Bar");
    world.Step();
    EXPECT_EQ(gate.CurrentStateName(), "Closed");

    gate.SetBool("IsOpen", true);
    RunFor(0.5f);
    EXPECT_EQ(gate.CurrentStateName(), "Open");
    EXPECT_LT(DegreesFrom(bar.LocalRotation(), {0, 0, 45}), 0.01f);
    RunFor(1.0f);
    EXPECT_LT(DegreesFrom(bar.LocalRotation(), {0, 0, 90}), 0.01f);  // held at the end
    EXPECT_TRUE(gate.GetBool("IsOpen"));                             // booleans are not consumed

    gate.SetBool("IsOpen", false);
    RunFor(0.5f);
    EXPECT_EQ(gate.CurrentStateName(), "Closing");
    EXPECT_LT(DegreesFrom(bar.LocalRotation(), {0, 0, 45}), 0.01f);
    gate.SetBool("IsOpen", true);  // another enemy enters before it has shut
    // The change happens in the middle of closing, so this transition does not wait for the clip's
    // end.
    world.Step();
    EXPECT_EQ(gate.CurrentStateName(), "Open");
    gate.SetBool("IsOpen", false);
    // The bar needs 1 s to close; the rest covers the frames in which the states change.
    RunFor(1.2f);
    EXPECT_EQ(gate.CurrentStateName(), "Closed");
    EXPECT_LT(DegreesFrom(bar.LocalRotation(), {0, 0, 0}), 0.01f);
}

TEST_F(StateMachineTransitions, AnyStateTriggerInterruptsWhateverPlaysAndDoesNotRestartItself) {
    auto& enemy = Game("Enemy", assets.Enemy(), {"Body"});
    // Shows later whether the object still exists. `enemy` is a plain reference and must not be
    // used after the removal.
    Ref<SceneObject> alive(enemy.Owner());
    RunFor(0.7f);
    EXPECT_EQ(enemy.CurrentStateName(), "Walk");

    enemy.SetTrigger("Die");
    world.Step();
    EXPECT_EQ(enemy.CurrentStateName(), "Die");
    RunFor(0.5f);
    // About 0.55 of the 1 s clip. A restart would put the time back to 0.05, so a larger value
    // afterwards proves that the clip played on.
    float before = enemy.NormalizedTime();
    enemy.SetTrigger("Die");  // a second death (the goal and a lost match) does not restart it
    world.Step();
    EXPECT_EQ(enemy.CurrentStateName(), "Die");
    EXPECT_GT(enemy.NormalizedTime(), before);
    RunFor(0.5f);
    EXPECT_FALSE(alive);  // "DestroyEnemy" at the end of the death clip removed it
    // The second "Die" adds no second effect, so each entry appears once.
    EXPECT_EQ(AnimTestTarget::Journal(),
              (std::vector<std::string>{"Enemy:PlayDeathEffect", "Enemy:DestroyEnemy"}));
}

TEST_F(StateMachineTransitions, AnyStateTransitionToSelfRestartsWhenAllowed) {
    AnimationController& c = assets.Enemy();
    // Depends on the any-state transition to "Die" being the first one that the Enemy builder
    // adds.
    c.transitions[0].toSelf = true;
    auto& enemy = Game("Enemy", c, {"Body"});
    enemy.SetTrigger("Die");
    RunFor(0.5f);
    enemy.SetTrigger("Die");
    world.Step();
    // One frame into the 1 s clip, where playing on would give about 0.55.
    EXPECT_NEAR(enemy.NormalizedTime(), kFrame, 1e-5);
}

TEST_F(StateMachineTransitions, FloatConditionsCompareWithTheirThreshold) {
    AnimationClip& clip = assets.Clip("still", 1, true);
    AnimationController& c = assets.Controller("mover");
    c.parameters = {Parameter("Speed", AnimationParameterKind::Float, false, 0.2f)};
    c.states = {AnimAssets::State("Idle", &clip), AnimAssets::State("Run", &clip)};
    // The two thresholds leave a gap from 0.1 to 0.5 in which the machine stays in the state it
    // has.
    c.transitions = {Transition("Idle", "Run", {When("Speed", AnimationConditionMode::Greater, 0.5f)}),
                     Transition("Run", "Idle", {When("Speed", AnimationConditionMode::Less, 0.1f)})};
    auto& sm = Animated("Mover", &c);
    EXPECT_FLOAT_EQ(sm.GetFloat("Speed"), 0.2f);  // the default

    struct Case {
        float speed;
        const char* state;
    };
    // The cases share one machine and depend on their order. 0.5 is not greater than 0.5, so
    // "Idle" stays; 0.6 starts "Run"; 0.1 is not less than 0.1, so "Run" stays; 0.05 goes back.
    for (Case k : {Case{0.5f, "Idle"}, Case{0.6f, "Run"}, Case{0.1f, "Run"}, Case{0.05f, "Idle"}}) {
        SCOPED_TRACE(k.speed);
        sm.SetFloat("Speed", k.speed);
        world.Step();
        EXPECT_EQ(sm.CurrentStateName(), k.state);
    }
}

TEST_F(StateMachineTransitions, ExitTimeBelowOneInALoopingStateIsMetOncePerLoop) {
    AnimationClip& loop = assets.Clip("loop", 1, true);
    AnimationController& c = assets.Controller("looper");
    c.parameters = {Parameter("Go", AnimationParameterKind::Trigger)};
    c.states = {AnimAssets::State("A", &loop), AnimAssets::State("B", &loop)};
    c.transitions = {Transition("A", "B", {When("Go")}, true, 0.5f)};
    auto& sm = Animated("Looper", &c);
    RunFor(0.7f);
    sm.SetTrigger("Go");  // just after the 0.5 point of the first loop: wait for the next one
    // Reaches 1.45 s, just before the 0.5 point of the second loop at 1.5 s; the next 0.1 s passes
    // it.
    RunFor(0.75f);
    EXPECT_EQ(sm.CurrentStateName(), "A");
    RunFor(0.1f);
    EXPECT_EQ(sm.CurrentStateName(), "B");
}

TEST_F(StateMachineTransitions, PlaySwitchesAtOnceAndAnUnknownStateIsOneWarning) {
    auto& crate = Game("Crate", assets.Crate(), {"Lid"});
    // Play takes effect without a frame, and its second argument is the normalized time to start
    // from.
    crate.Play("Open", 0.5f);
    EXPECT_EQ(crate.CurrentStateName(), "Open");
    EXPECT_FLOAT_EQ(crate.NormalizedTime(), 0.5f);
    world.Step();
    EXPECT_LT(DegreesFrom(Child(crate, "Lid").LocalRotation(), {-66, 0, 0}), 0.01f);  // (0.5 + 0.1) of -110

    LogCapture log;
    log.SetEcho(false);
    crate.Play("Nowhere");
    // The same unknown name again adds no warning, and neither call disturbs the current state.
    crate.Play("Nowhere");
    EXPECT_EQ(crate.CurrentStateName(), "Open");
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("no state 'Nowhere'"));
}

TEST_F(StateMachineTransitions, CrossFadeBlendsFromTheOldPoseOverItsDuration) {
    AnimationClip& left = assets.Clip("left", 1, true);
    // A single key gives a constant pose. With 0 on the left and 10 on the right, x / 10 is the
    // weight of the new pose during the fade.
    left.tracks.push_back(Track(AnimationTrackTarget::LocalPosition, "", {Key(0, {0, 0, 0})}));
    AnimationClip& right = assets.Clip("right", 1, true);
    right.tracks.push_back(Track(AnimationTrackTarget::LocalPosition, "", {Key(0, {10, 0, 0})}));
    AnimationController& c = assets.Controller("fader");
    c.parameters = {Parameter("Go", AnimationParameterKind::Trigger)};
    c.states = {AnimAssets::State("Left", &left), AnimAssets::State("Right", &right)};
    c.transitions = {Transition("Left", "Right", {When("Go")}, false, 1, 0.5f)};
    auto& sm = Animated("Fader", &c);
    world.Step();
    sm.SetTrigger("Go");
    // Half of the 0.5 s fade, so x is 5. The new state is already the current one while the old
    // pose fades out.
    RunFor(0.25f);
    EXPECT_EQ(sm.CurrentStateName(), "Right");
    EXPECT_TRUE(sm.IsInTransition());
    EXPECT_NEAR(sm.Owner().GetTransform().LocalPosition().x, 5.0f, 1e-4);
    RunFor(0.25f);
    EXPECT_FALSE(sm.IsInTransition());
    EXPECT_NEAR(sm.Owner().GetTransform().LocalPosition().x, 10.0f, 1e-4);
}

namespace {

// A script step: set a parameter, or let time pass and check the state.
struct ScriptStep {
    enum Kind { Trigger, BoolOn, BoolOff, Wait } kind;
    const char* name;  // parameter for Trigger/BoolOn/BoolOff; expected state for Wait
    // Stays 0 for parameter steps, which let no time pass.
    float seconds = 0;
};

struct Scenario {
    const char* title;
    // A pointer to the builder and not a controller, because the table is shared while each test
    // has its own `assets` to build in.
    AnimationController& (AnimAssets::*build)();
    std::vector<const char*> children;
    std::vector<ScriptStep> steps;
};

class ObjectScenarios : public ::testing::TestWithParam<int>, public AnimFixture {};

const std::vector<Scenario>& Scenarios() {
    using S = ScriptStep;
    // Built on the first call and then kept. A state is checked only at the end of its wait. In
    // the banner script the second "Show" is set 1.0 s into the first showing; that one still runs
    // after 1.45 s, is hidden after 1.55 s, and the stored trigger starts the next by 1.6 s.
    static const std::vector<Scenario> all = {
        {"TowerSpawnsShootsAndDespawns",
         &AnimAssets::Tower,
         {"Barrel"},
         {{S::Wait, "Idle", 0.1f},
          {S::Trigger, "Spawn"},
          {S::Wait, "Spawn", 0.3f},
          {S::Wait, "Idle", 0.3f},
          {S::Trigger, "shoot"},
          {S::Wait, "Shoot", 0.1f},
          {S::Wait, "Idle", 0.2f},
          {S::Trigger, "shoot"},
          {S::Trigger, "Despawn"},
          {S::Wait, "Despawn", 0.1f},  // any-state wins
          {S::Wait, "Despawn", 1.0f}}},
        {"BannerShowsThenHidesAndAShowDuringItWaits",
         &AnimAssets::Banner,
         {},
         {{S::Wait, "Hidden", 0.2f},
          {S::Trigger, "Show"},
          {S::Wait, "Showing", 1.0f},
          {S::Trigger, "Show"},
          {S::Wait, "Showing", 0.45f},  // still the first showing
          {S::Wait, "Hidden", 0.1f},
          {S::Wait, "Showing", 0.05f},  // the stored trigger shows it again
          {S::Wait, "Hidden", 1.6f}}},
        {"PanelOpensAndCloses",
         &AnimAssets::Panel,
         {"Window"},
         {{S::Wait, "Hidden", 0.1f},
          {S::Trigger, "Open"},
          {S::Wait, "Opened", 0.5f},
          {S::Trigger, "Close"},
          {S::Wait, "Closed", 0.5f},
          {S::Trigger, "Open"},
          {S::Wait, "Opened", 0.1f}}},
        {"GateFollowsItsBoolean",
         &AnimAssets::Gate,
         {"Bar"},
         {{S::BoolOn, "IsOpen"},
          {S::Wait, "Open", 1.5f},
          {S::BoolOff, "IsOpen"},
          {S::Wait, "Closing", 0.5f},
          {S::Wait, "Closed", 0.6f}}},
    };
    return all;
}

}  // namespace

TEST_P(ObjectScenarios, FollowTheirScripts) {
    const Scenario& s = Scenarios()[static_cast<std::size_t>(GetParam())];
    SCOPED_TRACE(s.title);
    SceneObject& o = world.World().CreateObject(s.title);
    for (const char* c : s.children) world.World().CreateObject(c, &o.GetTransform());
    o.AddComponent<AnimTestTarget>();
    auto& sm = o.AddComponent<AnimationStateMachine>();
    // The parentheses are needed, since a call binds more tightly than `.*`. The controller is set
    // before the first frame runs.
    sm.controller = &(assets.*s.build)();
    float clock = 0;
    // Parameter steps in a row all land before the next frame, so "shoot" and "Despawn" compete in
    // the same one.
    for (const ScriptStep& step : s.steps) {
        switch (step.kind) {
            case ScriptStep::Trigger: sm.SetTrigger(step.name); break;
            case ScriptStep::BoolOn: sm.SetBool(step.name, true); break;
            case ScriptStep::BoolOff: sm.SetBool(step.name, false); break;
            case ScriptStep::Wait:
                RunFor(step.seconds);
                clock += step.seconds;
                // A wrong state is reported with the script's time and the remaining steps still
                // run.
                EXPECT_EQ(sm.CurrentStateName(), step.name) << "at " << clock << " s";
                break;
        }
    }
}

// The range excludes its end, so it gives the indexes 0 to 3. It must grow with the table, or an
// added scenario would not be run.
INSTANTIATE_TEST_SUITE_P(Animation, ObjectScenarios, ::testing::Range(0, 4),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Titles become part of the test names, so they must be unique and
                             // made of letters and digits.
                             return std::string(Scenarios()[static_cast<std::size_t>(info.param)].title);
                         });
