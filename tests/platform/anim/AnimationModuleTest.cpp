/*
 * Checks the order in which machines advance within a frame, and what happens to those switched
 * off, switched on or destroyed. The ticker controller makes a machine log one "RunHook" entry per
 * frame, so the journal after a world.Step lists who advanced and in what order. The hook behind
 * that operation lets a test change other machines in the middle of a pass.
 */
#include <gtest/gtest.h>

#include "AnimTestSupport.h"

using namespace engine;
using namespace anim_test;

namespace {

class AnimationModuleOrder : public ::testing::Test, public AnimFixture {
protected:
    /// A controller whose one looping state lasts a frame and calls "RunHook" halfway through,
    /// so every advance of every machine shows once in the journal.
    AnimationController& Ticker() {
        // The clip is exactly one frame long, so a frame plays one loop. With the event in the
        // middle, a small rounding error at the loop's edge can't move the call into a
        // neighbouring frame.
        AnimationClip& clip = assets.Clip("tick", kFrame, true);
        clip.events = {EventAt(kFrame / 2, "RunHook")};
        AnimationController& c = assets.Controller("ticker");
        c.states = {AnimAssets::State("Tick", &clip)};
        return c;
    }
    AnimationStateMachine& TickingObject(const char* name, AnimationController& c) {
        AnimationStateMachine& sm = Animated(name, &c);
        sm.Owner().AddComponent<AnimTestTarget>();
        return sm;
    }
    std::vector<std::string> TakeJournal() {
        // `auto` makes a copy here, which survives the clear; each call returns just the entries
        // added since the last one.
        auto j = AnimTestTarget::Journal();
        AnimTestTarget::Journal().clear();
        return j;
    }
};

}  // namespace

TEST_F(AnimationModuleOrder, MachinesAdvanceInCreationOrderWhateverOrderTheyAreSwitchedOnIn) {
    AnimationController& c = Ticker();
    auto& a = TickingObject("a", c);
    auto& b = TickingObject("b", c);
    TickingObject("c", c);
    world.Step();
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"a:RunHook", "b:RunHook", "c:RunHook"}));
    // Switches two machines off and on by different means, the component and its object. Joining
    // at the end again would give c, a, b.
    a.SetEnabled(false);
    b.Owner().SetActive(false);
    a.SetEnabled(true);
    b.Owner().SetActive(true);
    world.Step();
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"a:RunHook", "b:RunHook", "c:RunHook"}));
}

TEST_F(AnimationModuleOrder,
       AMachineSwitchedOffByAnEarlierOnesEventIsSkippedAndOneSwitchedOnWaitsForTheNextFrame) {
    AnimationController& c = Ticker();
    auto& a = TickingObject("a", c);
    auto& b = TickingObject("b", c);
    auto& d = TickingObject("d", c);
    d.SetEnabled(false);
    world.Step();
    // Drops the entries of the warm-up frame, which ran with `d` still off.
    TakeJournal();
    bool done = false;
    AnimTestTarget::Hook() = [&] {
        // The hook runs for every machine's event, so the flag limits the change to the first
        // call, made by `a`. It captures locals by reference and must not run after this test
        // ends.
        if (done) return;
        done = true;
        b.SetEnabled(false);
        d.SetEnabled(true);
    };
    world.Step();
    // `b` lost its turn in the frame that switched it off, and `d` did not join that frame
    // although its turn comes after `a`.
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"a:RunHook"}));
    world.Step();
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"a:RunHook", "d:RunHook"}));
    (void)a;
}

TEST_F(AnimationModuleOrder, ASwitchedOffMachineHoldsItsPoseAndRestartsItsDefaultStateWhenSwitchedOnAgain) {
    AnimationClip& slide = assets.Clip("slide", 1);
    slide.tracks.push_back(
        Track(AnimationTrackTarget::LocalPosition, "", {Key(0, {0, 0, 0}), Key(1, {10, 0, 0})}));
    AnimationController& c = assets.Controller("slider");
    c.parameters = {Parameter("Go", AnimationParameterKind::Trigger),
                    Parameter("Lit", AnimationParameterKind::Bool)};
    c.states = {AnimAssets::State("Slide", &slide), AnimAssets::State("Other", nullptr)};
    c.transitions = {Transition("Slide", "Other", {When("Go")})};

    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        AnimationStateMachine& sm = Animated("Slider", &c);
        sm.keepStateOnDisable = keep;
        RunFor(0.5f);
        sm.Owner().SetActive(false);
        RunFor(0.5f);
        // Half of the slide gives x = 5; had the machine run on while off, x would be 10.
        EXPECT_NEAR(sm.Owner().GetTransform().LocalPosition().x, 5.0f, 1e-4);
        sm.SetBool("Lit", true);  // parameters set while off are kept
        sm.Owner().SetActive(true);
        world.Step();
        // One frame adds 0.05 of the 1 s clip: to the kept 0.5, or to 0 after a restart.
        EXPECT_NEAR(sm.NormalizedTime(), keep ? 0.55f : 0.05f, 1e-5);
        EXPECT_TRUE(sm.GetBool("Lit"));
    }
}

TEST_F(AnimationModuleOrder, DestroyedMachinesLeaveTheModule) {
    AnimationController& c = Ticker();
    auto& a = TickingObject("a", c);
    TickingObject("b", c);
    world.Step();
    EXPECT_EQ(world.engine.Module<AnimationModule>().Count(), 2u);
    world.World().Destroy(a.Owner());
    world.Step();
    // The count is read after a frame because Destroy takes effect at the frame's end.
    EXPECT_EQ(world.engine.Module<AnimationModule>().Count(), 1u);
    // Discards what the earlier frames logged, so the last check sees one frame with `b` alone.
    TakeJournal();
    world.Step();
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"b:RunHook"}));
}
