/*
 * Checks how a canvas group is faded in and out, and what a second toggle, another tween or a
 * destroyed group does to a fade under way. Each test makes its groups in a fresh world, toggles
 * them and steps frame by frame, reading the group in between. The input flags change with the
 * call, alpha moves from the next frame on, and the object is switched off only when a fade-out
 * ends. Several tests stop one frame short of the end and then take one more step, so they pin the
 * exact frame count.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/tween/Tween.h"
#include "platform/ui/UiCanvasGroup.h"
#include "support/TestWorld.h"
#include "toolkit/ExtensionMethods.h"

using namespace engine;
using DorvanTools::ExtensionMethods;
using testing_support::TestWorld;

namespace {

// 0.02 s frames: a 0.5 s fade takes 25 frames.
class ToggleCanvasFadeTest : public ::testing::Test {
protected:
    ToggleCanvasFadeTest() { log.SetEcho(false); }

    UiCanvasGroup& MakeGroup(bool active, float alpha) {
        SceneObject& o = w.World().CreateObject("panel");
        UiCanvasGroup& g = o.AddComponent<UiCanvasGroup>();
        g.alpha = alpha;
        g.interactable = !active;  // the opposite of what a toggle sets, so that the test sees it
        g.blocksPointer = !active;
        o.SetActive(active);
        return g;
    }

    TestWorld w{0.02f};
    LogCapture log;
};

// Pairs a time scale with the steps a 0.5 s fade needs. That is 0.5 / 0.02 = 25 at the scales
// above 0, which neither stretch nor shorten the fade, and 1 at scale 0, where it ends in the next
// frame.
struct ScaleCase {
    float timeScale;
    int frames;  // until the fade has ended
};

}  // namespace

TEST_F(ToggleCanvasFadeTest, FadingInActivatesAtOnceAndTakesTheDurationAtAnyTimeScale) {
    for (ScaleCase c :
         {ScaleCase{1, 25}, ScaleCase{2, 25}, ScaleCase{0.5f, 25}, ScaleCase{3, 25}, ScaleCase{0, 1}}) {
        SCOPED_TRACE(c.timeScale);
        w.Time().SetTimeScale(c.timeScale);
        UiCanvasGroup& g = MakeGroup(false, 0);
        ExtensionMethods::ToggleCanvasFade(g, true, 0.5f);
        EXPECT_TRUE(g.Owner().ActiveSelf());
        EXPECT_TRUE(g.interactable);
        EXPECT_TRUE(g.blocksPointer);
        EXPECT_EQ(g.alpha, 0);  // the fade moves from the next frame on
        // For 25 frames this runs 24, or 0.48 s, so alpha must lie strictly between its ends. For
        // 1 frame it runs none and alpha has not moved yet, hence the condition below.
        w.Step(c.frames - 1);
        if (c.frames > 1) {
            EXPECT_GT(g.alpha, 0);
            EXPECT_LT(g.alpha, 1);
        }
        w.Step();
        EXPECT_EQ(g.alpha, 1);
        EXPECT_TRUE(g.Owner().ActiveSelf());
    }
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ToggleCanvasFadeTest, FadingOutDeactivatesTheObjectWhenTheFadeEnds) {
    for (ScaleCase c : {ScaleCase{1, 25}, ScaleCase{3, 25}, ScaleCase{0, 1}}) {
        SCOPED_TRACE(c.timeScale);
        w.Time().SetTimeScale(c.timeScale);
        UiCanvasGroup& g = MakeGroup(true, 1);
        ExtensionMethods::ToggleCanvasFade(g, false, 0.5f);
        EXPECT_FALSE(g.interactable);
        EXPECT_FALSE(g.blocksPointer);
        w.Step(c.frames - 1);
        // The object has to stay active up to the last frame, or the rest of the fade would not be
        // seen.
        EXPECT_TRUE(g.Owner().ActiveSelf());
        if (c.frames > 1) {
            EXPECT_GT(g.alpha, 0);
        }
        w.Step();
        EXPECT_EQ(g.alpha, 0);
        EXPECT_FALSE(g.Owner().ActiveSelf());
    }
}

TEST_F(ToggleCanvasFadeTest, DurationsOfZeroOrLessOrNotANumberEndInTheNextFrame) {
    // NaN fails every ordered comparison, so a plain check for zero or less would let it through,
    // and an infinite fade would never end by itself.
    for (float duration : {0.0f, -1.0f, std::nanf(""), INFINITY}) {
        SCOPED_TRACE(duration);
        UiCanvasGroup& shown = MakeGroup(false, 0);
        UiCanvasGroup& hidden = MakeGroup(true, 1);
        ExtensionMethods::ToggleCanvasFade(shown, true, duration);
        ExtensionMethods::ToggleCanvasFade(hidden, false, duration);
        w.Step();
        EXPECT_EQ(shown.alpha, 1);
        EXPECT_EQ(hidden.alpha, 0);
        EXPECT_FALSE(hidden.Owner().ActiveSelf());
    }
}

TEST_F(ToggleCanvasFadeTest, ShowingDuringAFadeOutCompletesItWithoutDeactivating) {
    UiCanvasGroup& g = MakeGroup(true, 1);
    ExtensionMethods::ToggleCanvasFade(g, false, 0.5f);
    // After 10 of 25 frames alpha is between its ends, so the 0 expected below can only come from
    // the jump.
    w.Step(10);
    ExtensionMethods::ToggleCanvasFade(g, true, 0.5f);
    EXPECT_EQ(g.alpha, 0);  // the fade-out jumped to its end
    EXPECT_TRUE(g.Owner().ActiveSelf());
    EXPECT_TRUE(g.interactable);
    w.Step(25);
    EXPECT_EQ(g.alpha, 1);
    // The first fade would have ended 15 frames after the second toggle. These steps go well past
    // that point.
    w.Step(30);  // the fade-out's deactivation never comes
    EXPECT_TRUE(g.Owner().ActiveSelf());
    EXPECT_EQ(tween::Module().RunningCount(), 0u);
}

TEST_F(ToggleCanvasFadeTest, HidingDuringAFadeInCompletesItThenFadesOut) {
    UiCanvasGroup& g = MakeGroup(false, 0);
    ExtensionMethods::ToggleCanvasFade(g, true, 0.5f);
    w.Step(10);
    ExtensionMethods::ToggleCanvasFade(g, false, 0.5f);
    // The cut-off fade-in lands on 1, so the fade-out starts from there and takes its full 25
    // frames, not just the 10 already spent.
    EXPECT_EQ(g.alpha, 1);
    w.Step(24);
    EXPECT_TRUE(g.Owner().ActiveSelf());
    w.Step();
    EXPECT_EQ(g.alpha, 0);
    EXPECT_FALSE(g.Owner().ActiveSelf());
}

TEST_F(ToggleCanvasFadeTest, OtherTweensOfTheGroupAreCompletedWithoutTheirCallbacks) {
    UiCanvasGroup& g = MakeGroup(true, 1);
    bool called = false;
    // Ten seconds are 500 frames, so after 5 steps the tween is nowhere near 0.25 unless it is
    // completed by force.
    tween::Fade(g, 0.25f, 10).OnComplete([&] { called = true; });
    w.Step(5);
    ExtensionMethods::ToggleCanvasFade(g, true, 0.5f);
    EXPECT_EQ(g.alpha, 0.25f);
    EXPECT_FALSE(called);
    w.Step(25);
    EXPECT_EQ(g.alpha, 1);
}

TEST_F(ToggleCanvasFadeTest, AGroupDestroyedDuringAFadeOutEndsItQuietly) {
    UiCanvasGroup& removed = MakeGroup(true, 1);
    UiCanvasGroup& gone = MakeGroup(true, 1);
    // Taken before the destruction, because the group can't be asked for its owner afterwards.
    SceneObject& keeps = removed.Owner();
    ExtensionMethods::ToggleCanvasFade(removed, false, 0.5f);
    ExtensionMethods::ToggleCanvasFade(gone, false, 0.5f);
    w.Step(5);
    w.World().Destroy(removed);  // the component only: its object stays as it is
    w.World().Destroy(gone.Owner());
    // Runs past the 25 frames of both fades, so a deactivation still pending would have reached
    // the surviving object.
    w.Step(30);
    EXPECT_TRUE(keeps.ActiveSelf());
    EXPECT_EQ(tween::Module().RunningCount(), 0u);
    EXPECT_TRUE(log.Lines().empty());
}
