/*
 * Checks the values that playing clips write into transforms and component fields. Most tests
 * slide an object's x from 0 to 10, so the position shows directly how far the clip has played,
 * and compare it after a known number of frames. From there they vary speed, direction, looping,
 * the time scale and cloning. Others animate children and single fields by name, and check that a
 * target which can't be found doesn't stop the other tracks.
 */
#include <gtest/gtest.h>

#include "AnimTestSupport.h"

using namespace engine;
using namespace anim_test;

namespace {

class AnimationPlayback : public ::testing::Test, public AnimFixture {
protected:
    /// One state playing `clip` at `speed`.
    AnimationStateMachine& Playing(AnimationClip& clip, float speed = 1,
                                   std::initializer_list<const char*> children = {}) {
        AnimationController& c = assets.Controller(clip.GetName() + "-controller");
        c.states = {AnimAssets::State("Play", &clip, speed)};
        return Animated("Animated", &c, children);
    }
};

// The empty path means the animated object itself. x is ten times the played share: with length 1,
// x = 7.5 means 0.75 s.
AnimationTrack Slide(float length) {
    return Track(AnimationTrackTarget::LocalPosition, "", {Key(0, {0, 0, 0}), Key(length, {10, 0, 0})});
}

}  // namespace

TEST_F(AnimationPlayback, TransformTracksWriteTheObjectAndItsNamedChildren) {
    AnimationClip& clip = assets.Clip("all", 1);
    clip.tracks.push_back(Slide(1));
    clip.tracks.push_back(
        Track(AnimationTrackTarget::LocalRotation, "Arm",
              {Key(0, {0, 0, 0, 1}), Key(1, {0, 0.70710678f, 0, 0.70710678f})}));  // 0 -> 90 about y
    clip.tracks.push_back(
        Track(AnimationTrackTarget::LocalEulerAngles, "Arm/Hand", {Key(0, {0, 0, 0}), Key(1, {0, 0, 360})}));
    clip.tracks.push_back(
        Track(AnimationTrackTarget::LocalScale, "Arm/Hand", {Key(0, {1, 1, 1}), Key(1, {3, 1, 1})}));
    // The children are made after the machine but before the first frame, so their names must not
    // be looked up for good before that frame.
    SceneObject& root = Playing(clip).Owner();
    SceneObject& arm = world.World().CreateObject("Arm", &root.GetTransform());
    SceneObject& hand = world.World().CreateObject("Hand", &arm.GetTransform());

    RunFor(0.5f);
    EXPECT_NEAR(root.GetTransform().LocalPosition().x, 5.0f, 1e-4);
    EXPECT_LT(Quat::Angle(arm.GetTransform().LocalRotation(), Quat::Euler(0, 45, 0)), 0.01f);
    // Euler keys interpolate per angle: halfway through a full turn is 180, not a standstill.
    EXPECT_LT(Quat::Angle(hand.GetTransform().LocalRotation(), Quat::Euler(0, 0, 180)), 0.01f);
    // Halfway between the scale keys 1 and 3.
    EXPECT_NEAR(hand.GetTransform().LocalScale().x, 2.0f, 1e-4);
    RunFor(1.0f);
    EXPECT_NEAR(root.GetTransform().LocalPosition().x, 10.0f, 1e-4);  // a finished clip holds its end
}

TEST_F(AnimationPlayback, SpeedScalesPlaybackAndANegativeSpeedPlaysFromTheEnd) {
    struct Case {
        float speed;
        float xAfterQuarterSecond;
    };
    // Forward, x is 10 * 0.25 * speed, so speed 2 gives 5. Backward play starts at 10: speed -1
    // gives 10 - 2.5 = 7.5 and speed -2 gives 10 - 5 = 5. Speed 0 stays on the first key.
    for (Case k : {Case{1, 2.5f}, Case{2, 5}, Case{0.5f, 1.25f}, Case{0, 0}, Case{-1, 7.5f}, Case{-2, 5}}) {
        SCOPED_TRACE(k.speed);
        AnimationClip& clip = assets.Clip("slide", 1);
        clip.tracks.push_back(Slide(1));
        AnimationStateMachine& sm = Playing(clip, k.speed);
        RunFor(0.25f);
        EXPECT_NEAR(sm.Owner().GetTransform().LocalPosition().x, k.xAfterQuarterSecond, 1e-4);
        EXPECT_FLOAT_EQ(sm.CurrentStateSpeed(), k.speed);
        // Progress counts from where play began, so speed -2 also reaches 0.5 and not -0.5.
        EXPECT_NEAR(sm.NormalizedTime(), 0.25f * std::fabs(k.speed), 1e-5);  // progress, in either direction
    }
}

TEST_F(AnimationPlayback, BackwardClipEndsAtItsStart) {
    AnimationClip& clip = assets.Clip("slide", 1);
    clip.tracks.push_back(Slide(1));
    AnimationStateMachine& sm = Playing(clip, -1);
    world.Step();
    // One frame of 0.05 s back from the end: 0.95 of the way, x = 9.5.
    EXPECT_NEAR(sm.Owner().GetTransform().LocalPosition().x, 9.5f, 1e-4);
    // Runs more than a second past the start; without looping the clip has to stay there and not
    // wrap to 10.
    RunFor(2.0f);
    EXPECT_NEAR(sm.Owner().GetTransform().LocalPosition().x, 0.0f, 1e-4);
}

TEST_F(AnimationPlayback, LoopingClipWrapsAround) {
    AnimationClip& clip = assets.Clip("slide", 1, true);
    clip.tracks.push_back(Slide(1));
    AnimationStateMachine& sm = Playing(clip);
    RunFor(2.25f);
    // Two loops and a quarter: the position uses the 0.25 within the loop, while the normalized
    // time keeps the whole loops and reads 2.25.
    EXPECT_NEAR(sm.Owner().GetTransform().LocalPosition().x, 2.5f, 1e-3);
    EXPECT_NEAR(sm.NormalizedTime(), 2.25f, 1e-4);
}

TEST_F(AnimationPlayback, FieldTracksWriteRegisteredFieldsOfComponents) {
    AnimationClip& clip = assets.Clip("fields", 1);
    clip.tracks.push_back(
        FieldTrack("", "AnimTestTarget", "color", {Key(0, {1, 0, 0, 1}), Key(1, {0, 0, 1, 0})}));
    clip.tracks.push_back(FieldTrack("Icon", "AnimTestTarget", "alpha", {Key(0, {0}), Key(1, {1})}));
    // A name after the dot picks one float of the field, here the alpha of the colour, apart from
    // the component's own `alpha` field above.
    clip.tracks.push_back(FieldTrack("Icon", "AnimTestTarget", "color.a", {Key(0, {1}), Key(1, {0})}));
    clip.tracks.push_back(FieldTrack("Icon", "AnimTestTarget", "offset.y", {Key(0, {0}), Key(1, {4})}));
    clip.tracks.push_back(FieldTrack("", "AnimTestTarget", "flag", {Key(0, {0}), Key(0.6f, {1})}));
    clip.tracks.push_back(FieldTrack("", "AnimTestTarget", "count", {Key(0, {0}), Key(1, {10})}));
    AnimationStateMachine& sm = Playing(clip, 1, {"Icon"});
    auto& self = sm.Owner().AddComponent<AnimTestTarget>();
    auto& icon = Child(sm, "Icon").Owner().AddComponent<AnimTestTarget>();
    // Values that differ from each other and from the keys, so a track that wrote the whole colour
    // or offset would be noticed below.
    icon.color = {0.2f, 0.4f, 0.6f, 1};
    icon.offset = {7, 0, 9};

    RunFor(0.5f);
    EXPECT_NEAR(self.color.r, 0.5f, 1e-4);
    EXPECT_NEAR(self.color.b, 0.5f, 1e-4);
    EXPECT_NEAR(self.color.a, 0.5f, 1e-4);
    EXPECT_NEAR(icon.alpha, 0.5f, 1e-4);
    // A channel changes only its own float.
    EXPECT_NEAR(icon.color.a, 0.5f, 1e-4);
    EXPECT_FLOAT_EQ(icon.color.r, 0.2f);
    EXPECT_FLOAT_EQ(icon.color.g, 0.4f);
    EXPECT_NEAR(icon.offset.y, 2.0f, 1e-4);
    EXPECT_FLOAT_EQ(icon.offset.x, 7.0f);
    // Booleans and whole numbers step from key to key.
    EXPECT_FALSE(self.flag);
    // Interpolation would give 5 here; a whole number keeps the value of the last key passed,
    // which is 0.
    EXPECT_EQ(self.count, 0);
    // Reaches 0.6 s, exactly the time of the second key, which already counts as passed.
    RunFor(0.1f);
    EXPECT_TRUE(self.flag);
    RunFor(1.0f);
    EXPECT_EQ(self.count, 10);
}

TEST_F(AnimationPlayback, UnscaledMachinesAnimateWhileTimeIsStopped) {
    AnimationClip& clip = assets.Clip("slide", 1);
    clip.tracks.push_back(Slide(1));
    AnimationStateMachine& menu = Playing(clip);
    menu.updateMode = AnimationUpdateMode::UnscaledTime;
    AnimationStateMachine& game = Playing(clip);
    world.Time().SetTimeScale(0);
    // RunFor counts unscaled seconds, so at scale 0 the frames still pass and move just the menu.
    RunFor(0.5f);
    EXPECT_NEAR(menu.Owner().GetTransform().LocalPosition().x, 5.0f, 1e-4);
    EXPECT_NEAR(game.Owner().GetTransform().LocalPosition().x, 0.0f, 1e-4);
    EXPECT_FLOAT_EQ(game.NormalizedTime(), 0.0f);

    world.Time().SetTimeScale(2);
    RunFor(0.25f);
    // The menu ignores the scale: 0.5 + 0.25 = 0.75 s. The game machine gets 0.25 * 2 = 0.5 s, its
    // first movement.
    EXPECT_NEAR(menu.Owner().GetTransform().LocalPosition().x, 7.5f, 1e-4);
    EXPECT_NEAR(game.Owner().GetTransform().LocalPosition().x, 5.0f, 1e-4);
}

TEST_F(AnimationPlayback, ClonesOfATemplatePlayOnTheirOwnAndTheTemplateStaysStill) {
    AnimationClip& clip = assets.Clip("slide", 1);
    clip.tracks.push_back(Slide(1));
    AnimationController& c = assets.Controller("slider");
    c.states = {AnimAssets::State("Play", &clip)};
    SceneObject& tmpl = world.World().CreateTemplate("Slider");
    // The settings are made on the template before cloning, so the clones can only have them by
    // copy.
    auto& sm = tmpl.AddComponent<AnimationStateMachine>();
    sm.controller = &c;
    sm.updateMode = AnimationUpdateMode::UnscaledTime;
    sm.keepStateOnDisable = true;

    SceneObject& first = world.World().Clone(tmpl);
    RunFor(0.5f);
    // Cloned half a second later, so the two clones must show different times: 0.75 s for the
    // first and 0.25 s for the second.
    SceneObject& second = world.World().Clone(tmpl);
    RunFor(0.25f);
    auto* firstSm = first.GetComponent<AnimationStateMachine>();
    auto* secondSm = second.GetComponent<AnimationStateMachine>();
    EXPECT_EQ(firstSm->controller, sm.controller);
    EXPECT_EQ(firstSm->updateMode, AnimationUpdateMode::UnscaledTime);
    EXPECT_TRUE(firstSm->keepStateOnDisable);
    EXPECT_NEAR(first.GetTransform().LocalPosition().x, 7.5f, 1e-4);
    EXPECT_NEAR(second.GetTransform().LocalPosition().x, 2.5f, 1e-4);
    EXPECT_FLOAT_EQ(tmpl.GetTransform().LocalPosition().x, 0.0f);
    EXPECT_NEAR(secondSm->NormalizedTime(), 0.25f, 1e-5);
}

TEST_F(AnimationPlayback, TrackTargetsThatCannotBeFoundAreOneWarningEachAndTheRestPlays) {
    AnimationClip& clip = assets.Clip("partly", 1);
    // Two tracks that can't be bound come before a good one, which shows that binding goes on
    // after a failure.
    clip.tracks.push_back(Track(AnimationTrackTarget::LocalPosition, "Missing", {Key(0, {1, 1, 1})}));
    clip.tracks.push_back(
        FieldTrack("", "AnimTestTarget", "alpha", {Key(0, {0.5f})}));  // no such component on it
    clip.tracks.push_back(Slide(1));
    LogCapture log;
    log.SetEcho(false);
    AnimationStateMachine& sm = Playing(clip);
    RunFor(0.5f);
    EXPECT_NEAR(sm.Owner().GetTransform().LocalPosition().x, 5.0f, 1e-4);
    EXPECT_TRUE(log.Contains("AnimationClip 'partly' track 0 on 'Animated': no child 'Missing'"));
    EXPECT_TRUE(
        log.Contains("AnimationClip 'partly' track 1 on 'Animated': no AnimTestTarget on 'Animated'"));
    // Ten frames have passed, so a warning in each frame would give twenty. The count is taken
    // before the Rebind below, which looks the targets up again.
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 2);

    // Once the component exists, binding again picks it up.
    auto& target = sm.Owner().AddComponent<AnimTestTarget>();
    // Adding a component doesn't by itself repair a track that failed to bind. The track has a
    // single key, so its value is 0.5 at whatever time the next frame reaches.
    sm.Rebind();
    world.Step();
    EXPECT_FLOAT_EQ(target.alpha, 0.5f);
}
