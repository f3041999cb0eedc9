/*
 * Checks animation assets as data: what Validate reports, how a state machine copes with broken
 * input, and whether a controller survives being copied through the field registry. Most tests
 * start from the crate controller of AnimAssets, damage or extend it by index, then read the
 * reported problems or run it in the fixture's world. Log counts matter as much as log texts,
 * since a mistake is to be reported once and not on each frame or for each machine. The last test
 * looks up the registered type names that name-based access depends on.
 */
#include <gtest/gtest.h>

#include <functional>

#include "AnimTestSupport.h"

using namespace engine;
using namespace anim_test;

namespace {

// AnimFixture brings the world and the assets, and starts each test with an empty journal and no
// hook.
class AnimationData : public ::testing::Test, public AnimFixture {};

// Matches part of a line, so an expectation can leave out the prefix that names the controller or
// clip.
bool AnyContains(const std::vector<std::string>& lines, const std::string& fragment) {
    for (const auto& l : lines)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST_F(AnimationData, TheGameControllersHaveNoProblems) {
    for (AnimationController* c : {&assets.Crate(), &assets.Gate(), &assets.Panel(), &assets.Banner(),
                                   &assets.Tower(), &assets.Enemy()}) {
        SCOPED_TRACE(c->GetName());
        // Comparing with an empty list, not just its size, makes a failure print the problems
        // themselves.
        EXPECT_EQ(c->Validate(), std::vector<std::string>{});
    }
}

TEST_F(AnimationData, ValidationNamesThePlaceAndWhatIsWrong) {
    struct Case {
        const char* title;
        // Damages a freshly built crate in one place, addressed by index.
        std::function<void(AnimationController&)> breakIt;
        // A fragment that has to appear in at least one reported problem. Most give both the place
        // and the fault.
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"unknown target state", [](AnimationController& c) { c.transitions[0].to = "Nowhere"; },
         "AnimationController 'crate' transition 0 ('Drop' -> 'Nowhere'): no state 'Nowhere'"},
        {"unknown source state", [](AnimationController& c) { c.transitions[1].from = "Ajar"; },
         "transition 1 ('Ajar' -> 'Close'): no state 'Ajar'"},
        {"unknown parameter",
         [](AnimationController& c) { c.transitions[0].conditions[0].parameter = "Opne"; },
         "transition 0 ('Drop' -> 'Open'): no parameter 'Opne'"},
        {"condition of the wrong kind",
         [](AnimationController& c) {
             // Greater compares numbers, while "Open" is a trigger. The parameter exists, so only
             // the combination is wrong.
             c.transitions[0].conditions[0].mode = AnimationConditionMode::Greater;
         },
         "condition Greater does not apply to Trigger parameter 'Open'"},
        {"never taken", [](AnimationController& c) { c.transitions[2].hasExitTime = false; },
         "transition 2 ('Close' -> 'Leave'): neither conditions nor an exit time; it is never taken"},
        {"missing default", [](AnimationController& c) { c.defaultState = "Start"; },
         "default state 'Start' does not exist"},
        {"duplicate state", [](AnimationController& c) { c.states[1].name = "Drop"; },
         "state 'Drop' is declared twice"},
        {"duplicate parameter", [](AnimationController& c) { c.parameters[1].name = "Open"; },
         "parameter 'Open' is declared twice"},
        {"unsorted keys", [](AnimationController& c) { c.states[0].clip->tracks[0].keys[1].time = -1; },
         "AnimationClip 'crate-drop' track 0 key 1: time -1 comes before the previous key's"},
        {"short key", [](AnimationController& c) { c.states[1].clip->tracks[0].keys[0].value = {1}; },
         "AnimationClip 'crate-open' track 0 ('Lid') key 0: 1 values, expected 3"},
        {"unknown component type",
         [](AnimationController& c) {
             // The drop clip already has track 0, so the added one is reported as track 1.
             c.states[0].clip->tracks.push_back(
                 FieldTrack("", "NoSuchImage", "color", {Key(0, {1, 1, 1, 1})}));
         },
         "AnimationClip 'crate-drop' track 1: no component type 'NoSuchImage'"},
        {"unknown field",
         [](AnimationController& c) {
             c.states[0].clip->tracks.push_back(FieldTrack("", "AnimTestTarget", "colour", {Key(0, {1})}));
         },
         "AnimTestTarget has no field 'colour'"},
        {"unknown channel",
         [](AnimationController& c) {
             // The part after the dot picks a channel. "color" itself is a registered field, so
             // the complaint is about "q" and not about the field.
             c.states[0].clip->tracks.push_back(FieldTrack("", "AnimTestTarget", "color.q", {Key(0, {1})}));
         },
         "field 'color.q' has an unknown channel"},
        {"channel of a number",
         [](AnimationController& c) {
             // alpha is a plain float, so even a usual channel letter such as x has nothing to
             // select.
             c.states[0].clip->tracks.push_back(FieldTrack("", "AnimTestTarget", "alpha.x", {Key(0, {1})}));
         },
         "AnimTestTarget.alpha has no channels"},
        {"event outside the clip", [](AnimationController& c) { c.states[0].clip->events[0].time = 1.5f; },
         "event 0 ('OnCrateLanded'): time 1.5 is outside the clip (0 to 1 s)"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.title);
        // New assets for each case, because the damage reaches into the clips as well as the
        // controller and would otherwise pile up from case to case.
        AnimAssets fresh;
        AnimationController& c = fresh.Crate();
        k.breakIt(c);
        auto problems = c.Validate();
        // One change can cause several problems, so the whole list is searched. Renaming state 1
        // to "Drop", for instance, also leaves the transitions that name "Open" without their
        // state.
        EXPECT_TRUE(AnyContains(problems, k.expected))
            << (problems.empty() ? "(no problems)" : problems.front());
    }
}

TEST_F(AnimationData, ABrokenControllerLogsItsProblemsOnceAndPlaysWhatItCan) {
    AnimationController& c = assets.Crate();
    c.transitions[0].to = "Nowhere";
    c.transitions[1].conditions[0].parameter = "Shut";
    c.defaultState = "Start";
    // Capturing has to start before the machines exist, or a warning given at their creation would
    // be missed.
    LogCapture log;
    log.SetEcho(false);
    auto& first = Animated("Crate", &c, {"Lid"});
    auto& second = Animated("Crate2", &c, {"Lid"});
    first.Owner().AddComponent<AnimTestTarget>();
    second.Owner().AddComponent<AnimTestTarget>();
    // "Open" is a valid parameter and adds no warning. It meets the condition of transition 0, so
    // only the missing target keeps the crate in "Drop".
    first.SetTrigger("Open");
    second.SetTrigger("Open");
    RunFor(2.0f);
    // Three faults were planted above: a target state, a parameter and the default state. Two
    // machines share the controller, so a report per machine would give 6.
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 3);  // once for the controller, not per machine
    EXPECT_TRUE(log.Contains("default state 'Start' does not exist"));
    // The first state stands in for the missing default; the broken transition is never taken.
    EXPECT_EQ(first.CurrentStateName(), "Drop");
    // The drop lasts 1 s of the 2 s run, so height 0 means that the clip played to its end despite
    // the faults.
    EXPECT_FLOAT_EQ(second.Owner().GetTransform().LocalPosition().y, 0.0f);
}

TEST_F(AnimationData, ParameterMistakesAreOneWarningEachAndChangeNothing) {
    auto& crate = Animated("Crate", &assets.Crate(), {"Lid"});
    auto& bare = Animated("Bare", nullptr);
    LogCapture log;
    log.SetEcho(false);
    // Repeating the same mistakes shows that the warnings do not repeat with them.
    for (int i = 0; i < 3; ++i) {
        crate.SetTrigger("Opne");
        crate.SetBool("Open", true);  // a trigger, not a boolean
        EXPECT_FLOAT_EQ(crate.GetFloat("Open"), 0.0f);
        bare.SetTrigger("Open");
        EXPECT_FALSE(bare.GetBool("Open"));
        EXPECT_EQ(bare.CurrentStateName(), "");
        EXPECT_FLOAT_EQ(bare.CurrentStateSpeed(), 0.0f);
        bare.Advance(0.1f);
    }
    EXPECT_FALSE(crate.GetBool("Open"));
    // One each for the unknown "Opne", the wrong kind of "Open" and the missing controller.
    // GetFloat and GetBool on "Open" are mistakes about the same parameter and add nothing to the
    // count.
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 3);
    EXPECT_TRUE(log.Contains("AnimationStateMachine on 'Crate': no parameter 'Opne'"));
    EXPECT_TRUE(log.Contains("AnimationStateMachine on 'Crate': parameter 'Open' is a Trigger, not a Bool"));
    EXPECT_TRUE(log.Contains("AnimationStateMachine on 'Bare' has no controller"));
}

TEST_F(AnimationData, AControllerAndItsClipsCopiedThroughTheFieldRegistryBehaveTheSame) {
    // Copying through the registry is what cloning and the data-file loader rely on: a field
    // left unregistered would be lost here and the copy would behave differently.
    AnimationController& original = assets.Crate();
    // The values set here differ from the builders' defaults, so a field lost in the copy shows
    // up. Without a duration, for instance, IsInTransition would no longer agree.
    original.transitions[1].duration = 0.2f;
    original.parameters.push_back(Parameter("Weight", AnimationParameterKind::Float, false, 2.5f));
    original.parameters.push_back(Parameter("Heavy", AnimationParameterKind::Bool, true));
    original.states[0].clip->events[0].argument = FloatArgument(1);  // ignored by a no-argument operation
    AnimationController& copy = assets.Controller("crate-copy");
    CopyFields(AnimationController::StaticType(), &copy, &original, nullptr);
    // The copied states still refer to the original's clips, so each clip is copied too and the
    // reference replaced. "Drop" and "Leave" share a clip in the original but get one each here.
    for (AnimationState& s : copy.states) {
        // The length of 0 is a placeholder: the real length has to arrive through CopyFields, or
        // the copy would not play like the original.
        AnimationClip& clip = assets.Clip(s.clip->GetName() + "-copy", 0);
        CopyFields(AnimationClip::StaticType(), &clip, s.clip.Get(), nullptr);
        s.clip = &clip;
    }
    EXPECT_EQ(copy.Validate(), std::vector<std::string>{});

    auto& a = Animated("A", &original, {"Lid"});
    auto& b = Animated("B", &copy, {"Lid"});
    a.Owner().AddComponent<AnimTestTarget>();
    b.Owner().AddComponent<AnimTestTarget>();
    EXPECT_FLOAT_EQ(b.GetFloat("Weight"), 2.5f);
    EXPECT_TRUE(b.GetBool("Heavy"));
    a.SetTrigger("Open");
    b.SetTrigger("Open");
    // 100 frames of 0.05 s make 5 s. "Close" comes at 2.5 s, after the drop of 1 s and the opening
    // of 0.5 s, which leaves time for closing and for the full rise.
    for (int frame = 0; frame < 100; ++frame) {
        if (frame == 50) {
            a.SetTrigger("Close");
            b.SetTrigger("Close");
        }
        world.Step();
        // Exact comparison is fine because both machines do the same arithmetic on the same
        // frames. ASSERT stops at the first frame that differs, where the cause is easiest to
        // find.
        ASSERT_EQ(a.CurrentStateName(), b.CurrentStateName()) << "frame " << frame;
        ASSERT_EQ(a.IsInTransition(), b.IsInTransition()) << "frame " << frame;
        ASSERT_EQ(a.Owner().GetTransform().LocalPosition(), b.Owner().GetTransform().LocalPosition())
            << "frame " << frame;
        ASSERT_EQ(Child(a, "Lid").LocalRotation(), Child(b, "Lid").LocalRotation()) << "frame " << frame;
    }
    // The first pair comes from the drop and the second from "Leave", which passes the event
    // backwards. AnimTestTarget notes both, unlike the landing listener, which ignores the
    // backward one.
    EXPECT_EQ(AnimTestTarget::Journal(), (std::vector<std::string>{"A:OnCrateLanded", "B:OnCrateLanded",
                                                                   "A:OnCrateLanded", "B:OnCrateLanded"}));
}

TEST_F(AnimationData, EveryTypeIsRegisteredByName) {
    for (const char* name : {"AnimationClip", "AnimationController", "AnimationStateMachine"}) {
        SCOPED_TRACE(name);
        const TypeInfo* t = TypeRegistry::Find(name);
        // Ends the test on a missing type, since the next line dereferences the pointer.
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->CanCreate());
    }
    for (const char* name : {"AnimationKey", "AnimationTrack", "AnimationEvent", "AnimationParameter",
                             "AnimationCondition", "AnimationState", "AnimationTransition"})
        EXPECT_NE(TypeRegistry::Find(name), nullptr) << name;
    // Used without a null check: the first loop has already ended the test if this name is not
    // registered.
    const TypeInfo* sm = TypeRegistry::Find("AnimationStateMachine");
    EXPECT_NE(sm->FindOperation("SetTrigger"), nullptr);  // for editor-bindable events
}
