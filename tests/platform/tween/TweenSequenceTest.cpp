/*
 * Sequences built from tweens, intervals and callbacks are stepped frame by frame, and the tests
 * check when each part runs. The fixture's world advances 0.1 s per step, so durations translate
 * into frame counts. Callbacks write words into a shared journal, whose content shows both whether
 * and in which order they ran. Later tests drive ToggleFade, which combines quiet completion, a
 * fade and a hiding callback, and interrupt it halfway in both directions.
 */
#include <gtest/gtest.h>

#include "platform/tween/Tween.h"
#include "support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

// Target for tween::Fade, which looks the value up by the registered name "alpha"; without the
// Describe entry the fade would find no field to drive.
class FadePanel : public Component {
    ENGINE_COMPONENT(FadePanel, Component)
public:
    float alpha = 1;
    static void Describe(TypeBuilder<FadePanel>& t) { t.Field("alpha", &FadePanel::alpha); }
};
ENGINE_DEFINE_TYPE(FadePanel)

class TweenSequence : public ::testing::Test {
protected:
    // Frames of 0.1 s: a 0.5 s tween ends in the fifth step.
    TestWorld w{0.1f};
    std::vector<std::string> journal;
};

// The fade pattern of an interface toolkit: fade in from where it is, or fade out and then
// hide the object; a new fade first completes the group's running fades quietly.
void ToggleFade(FadePanel& group, bool visible, float seconds) {
    // Only a fade-in activates the object. A fade-out leaves the active state alone until its
    // callback runs.
    if (visible) group.Owner().SetActive(true);
    // Passing false applies the end values of running fades but skips their callbacks.
    // Interrupting a fade-out therefore sets alpha to 0 without running the callback that would
    // deactivate the object just activated above.
    tween::CompleteAll(group, false);
    if (visible) {
        tween::Fade(group, 1, seconds);
    } else {
        // The callback runs frames after this function has returned, so it holds a copied pointer
        // to the owner. The sequence takes the fade's target, so it stops when the group is
        // destroyed and the pointer is not used after that.
        SceneObject* owner = &group.Owner();
        tween::NewSequence().Append(tween::Fade(group, 0, seconds)).AppendCallback([owner] {
            owner->SetActive(false);
        });
    }
}

}  // namespace

TEST_F(TweenSequence, CallbackRunsInTheFrameTheTweenBeforeItEnds) {
    float v = 0;
    Sequence s = tween::NewSequence();
    s.Append(tween::To(
                 nullptr, [&](float x) { v = x; }, 1, 0.5f))
        .AppendCallback([&] { journal.push_back("callback at " + std::to_string(v)); });
    // Four frames make 0.4 s of 0.5 s, so the callback is still waiting. The fifth frame ends the
    // tween, and the callback already sees its final value of 1.
    w.Step(4);
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(s.IsRunning());
    w.Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"callback at 1.000000"}));
    EXPECT_FALSE(s.IsRunning());
}

TEST_F(TweenSequence, StepsRunOneAfterAnotherAndLeftoverTimeCarriesOn) {
    float a = 0, b = 0;
    Sequence s = tween::NewSequence();
    s.Append(tween::To(
                 nullptr, [&](float x) { a = x; }, 1, 0.25f)
                 .SetEase(Ease::Linear))
        .Append(tween::To([] { return 0.0f; }, [&](float x) { b = x; }, 1, 0.5f).SetEase(Ease::Linear));
    // Appended steps add up: 0.25 + 0.5 = 0.75 s.
    EXPECT_FLOAT_EQ(s.Duration(), 0.75f);
    w.Step(3);  // 0.3 s: the first step ended at 0.25, the second has run 0.05
    EXPECT_EQ(a, 1.0f);
    // 0.05 s of a linear 0.5 s step is a tenth of the way from 0 to 1.
    EXPECT_NEAR(b, 0.1f, 1e-5f);
    w.Step(5);  // 0.8 s
    EXPECT_EQ(b, 1.0f);
    EXPECT_FALSE(s.IsRunning());
}

TEST_F(TweenSequence, IntervalWaitsBetweenSteps) {
    Sequence s = tween::NewSequence();
    // Three frames of 0.1 s fill the interval, so the journal stays empty after two.
    s.AppendInterval(0.3f).AppendCallback([&] { journal.push_back("after pause"); });
    w.Step(2);
    EXPECT_TRUE(journal.empty());
    w.Step();
    EXPECT_EQ(journal.size(), 1u);
}

TEST_F(TweenSequence, AStepDoesNotAdvanceOnItsOwn) {
    float v = 0;
    Tween step = tween::To(
                     nullptr, [&](float x) { v = x; }, 1, 0.2f)
                     .SetEase(Ease::Linear);
    Sequence s = tween::NewSequence();
    // The tween was made before the sequence, yet once appended its time comes from the sequence
    // alone. After six frames, 0.6 s, the 0.5 s interval is over and the tween has run 0.1 of its
    // 0.2 s, which gives 0.5.
    s.AppendInterval(0.5f).Append(step);
    w.Step(3);
    EXPECT_EQ(v, 0.0f) << "it waits for the sequence to reach it";
    EXPECT_TRUE(step.IsRunning());
    w.Step(3);
    EXPECT_NEAR(v, 0.5f, 1e-5f);
}

TEST_F(TweenSequence, CompleteWithCallbacksRunsEveryRemainingStepInOrder) {
    float v = 0;
    Sequence s = tween::NewSequence();
    s.Append(tween::To(
                 nullptr, [&](float x) { v = x; }, 3, 1)
                 .OnComplete([&] { journal.push_back("tween"); }))
        .AppendCallback([&] { journal.push_back("callback"); });
    s.OnComplete([&] { journal.push_back("sequence"); });
    w.Step();
    // Only one of the ten frames has passed, so completing has to finish the tween, run its own
    // callback, then the appended callback, and last the sequence's.
    s.Complete();
    EXPECT_EQ(v, 3.0f);
    EXPECT_EQ(journal, (std::vector<std::string>{"tween", "callback", "sequence"}));
    EXPECT_FALSE(s.IsRunning());
}

TEST_F(TweenSequence, CompleteWithoutCallbacksAppliesEndsButSkipsAppendedCallbacks) {
    float v = 0;
    Sequence s = tween::NewSequence();
    s.Append(tween::To(
                 nullptr, [&](float x) { v = x; }, 3, 1))
        .AppendCallback([&] { journal.push_back("callback"); });
    // No frame has run yet, so the tween is completed before its first advance and its end value
    // is still applied.
    s.Complete(false);
    EXPECT_EQ(v, 3.0f);
    EXPECT_TRUE(journal.empty());
}

TEST_F(TweenSequence, KillStopsTheSequenceAndItsSteps) {
    float v = 0;
    Tween step = tween::To(
        nullptr, [&](float x) { v = x; }, 1, 1);
    Sequence s = tween::NewSequence();
    s.Append(step).AppendCallback([&] { journal.push_back("callback"); });
    w.Step(2);
    // Killing reaches the appended tween as well, whose own handle stops reporting that it runs.
    s.Kill();
    EXPECT_FALSE(step.IsRunning());
    // The value reached after two frames serves as the reference: 20 more frames, twice the
    // tween's length, must not change it.
    float at = v;
    w.Step(20);
    EXPECT_EQ(v, at);
    EXPECT_TRUE(journal.empty());
}

TEST_F(TweenSequence, BadStepsAreRefusedWithAWarning) {
    LogCapture log;
    log.SetEcho(false);
    Sequence s = tween::NewSequence();
    Tween dead;
    Tween t = tween::To(
        nullptr, [](float) {}, 1, 1);
    // Two of the three warnings come from here: one for the empty handle and one for appending the
    // sequence to itself. The chain goes on after a refusal, so t is still accepted.
    s.Append(dead).Append(s).Append(t);
    Sequence other = tween::NewSequence();
    other.Append(t);  // already a step of s
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 3);
    // Refused steps add no time: s counts only t, and other stays empty.
    EXPECT_FLOAT_EQ(s.Duration(), 1.0f);
    EXPECT_FLOAT_EQ(other.Duration(), 0.0f);
}

TEST_F(TweenSequence, SequenceTakesItsFirstStepsTargetAndDiesWithIt) {
    SceneObject& o = w.World().CreateObject("panel");
    FadePanel& p = o.AddComponent<FadePanel>();
    Sequence s = tween::NewSequence();
    // The sequence is given no target of its own; it takes the panel from the fade, its first
    // step.
    s.Append(tween::Fade(p, 0, 1)).AppendCallback([&] { journal.push_back("hide"); });
    w.Step();
    w.World().Destroy(o);
    w.Step(20);
    EXPECT_FALSE(s.IsRunning());
    EXPECT_TRUE(journal.empty()) << "no callback for a target that is gone";
}

TEST_F(TweenSequence, FadeOutHidesTheObjectAtItsEnd) {
    SceneObject& o = w.World().CreateObject("panel");
    FadePanel& p = o.AddComponent<FadePanel>();
    ToggleFade(p, false, 0.5f);
    w.Step(4);
    EXPECT_TRUE(o.ActiveSelf());
    w.Step();
    EXPECT_EQ(p.alpha, 0.0f);
    EXPECT_FALSE(o.ActiveSelf());
}

TEST_F(TweenSequence, FadeInDuringAFadeOutEndsVisible) {
    SceneObject& o = w.World().CreateObject("panel");
    FadePanel& p = o.AddComponent<FadePanel>();
    ToggleFade(p, false, 0.5f);
    w.Step(2);
    // After 0.2 s of the fade-out, this call completes it to alpha 0 and starts a fade-in from
    // there, which needs the full five frames to reach 1.
    ToggleFade(p, true, 0.5f);
    EXPECT_EQ(p.alpha, 0.0f) << "the fade-out was completed quietly";
    EXPECT_TRUE(o.ActiveSelf()) << "and its hiding callback did not run";
    w.Step(5);
    EXPECT_EQ(p.alpha, 1.0f);
    EXPECT_TRUE(o.ActiveSelf());
}

TEST_F(TweenSequence, FadeOutDuringAFadeInEndsHidden) {
    SceneObject& o = w.World().CreateObject("panel");
    FadePanel& p = o.AddComponent<FadePanel>();
    p.alpha = 0;
    ToggleFade(p, true, 0.5f);
    w.Step(2);
    ToggleFade(p, false, 0.5f);
    // The interrupted fade-in jumped to its end, so the fade-out starts from 1 and not from the
    // value reached after two frames.
    EXPECT_EQ(p.alpha, 1.0f);
    w.Step(5);
    EXPECT_EQ(p.alpha, 0.0f);
    EXPECT_FALSE(o.ActiveSelf());
}
