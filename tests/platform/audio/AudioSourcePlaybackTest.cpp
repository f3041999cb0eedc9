/*
 * Follows the playback state of audio sources frame by frame, without looking at rendered samples.
 * A test creates a source in a small audio world, starts it and steps whole frames, then reads
 * IsPlaying and PlaybackTime. Position advances at the end of a frame by real time multiplied by
 * pitch, and a clip that does not loop ends when it reaches its length. With a one second clip and
 * frames of 1/8 s, normal speed gives exactly eight frames, and most expected values follow from
 * that.
 */
#include <gtest/gtest.h>

#include "AudioTestSupport.h"

using namespace engine;
using audio_test::AudioWorld;
using audio_test::ConstantClip;

namespace {

// Frames of 1/8 s: exact in binary, so clip ends fall on frame boundaries.
/// Plays its source from its first frame hook.
class AudioPlayStarter : public Component {
    ENGINE_COMPONENT(AudioPlayStarter, Component)
public:
    // Must be set before the first frame runs, since OnFrame uses it without a check.
    AudioSource* source = nullptr;
    bool done = false;
    void OnFrame() override {
        if (!done) source->Play();
        // Limits the hook to one Play. Calling it each frame would restart the clip and hold its
        // time at 0.
        done = true;
    }
};
ENGINE_DEFINE_TYPE(AudioPlayStarter)

class SourcePlayback : public ::testing::Test {
protected:
    AudioWorld w{0.125f};
    std::unique_ptr<AudioClip> oneSecond = ConstantClip(1.0f);
};

}  // namespace

TEST_F(SourcePlayback, NonLoopingClipPlaysForItsLengthTimesPitch) {
    struct Case {
        float pitch;
        int framesPlaying;  // frames after which it still plays; one more ends it
    };
    // The clip lasts 8 frames at pitch 1, 4 at pitch 2 and 16 at pitch 0.5, so the last frame that
    // still plays is one less.
    for (Case c : {Case{1.0f, 7}, Case{2.0f, 3}, Case{0.5f, 15}}) {
        AudioSource& s = w.MakeSource(oneSecond.get());
        s.pitch = c.pitch;
        s.Play();
        EXPECT_TRUE(s.IsPlaying());
        w.Step(c.framesPlaying);
        EXPECT_TRUE(s.IsPlaying()) << "pitch " << c.pitch;
        // At pitch 2, three frames give 0.125 x 3 x 2 = 0.75 s of clip.
        EXPECT_FLOAT_EQ(s.PlaybackTime(), 0.125f * c.framesPlaying * c.pitch);
        w.Step();
        EXPECT_FALSE(s.IsPlaying()) << "pitch " << c.pitch;
        w.World().Destroy(s.Owner());
    }
}

TEST_F(SourcePlayback, PlaybackRunsOnRealTimeWhateverTheTimeScale) {
    AudioSource& s = w.MakeSource(oneSecond.get());
    // With game time stopped, four frames still add 0.5 s. At scale 3, three more bring it to
    // 0.875 s, and the eighth frame ends the clip.
    w.world.Time().SetTimeScale(0);
    s.Play();
    w.Step(4);
    EXPECT_FLOAT_EQ(s.PlaybackTime(), 0.5f);
    w.world.Time().SetTimeScale(3);
    w.Step(3);
    EXPECT_TRUE(s.IsPlaying());
    w.Step();
    EXPECT_FALSE(s.IsPlaying());
}

TEST_F(SourcePlayback, PlayStartedInAFrameHookCountsFromThatFrame) {
    // A source played from a hook of frame N has played nothing at the end of frame N.
    AudioSource& s = w.MakeSource(oneSecond.get());
    s.Owner().AddComponent<AudioPlayStarter>().source = &s;
    // The hook runs inside this frame, so the frame's own 0.125 s is not counted. The next step is
    // the first to move the time.
    w.Step();
    EXPECT_TRUE(s.IsPlaying());
    EXPECT_FLOAT_EQ(s.PlaybackTime(), 0.0f);
    w.Step();
    EXPECT_FLOAT_EQ(s.PlaybackTime(), 0.125f);
}

TEST_F(SourcePlayback, PlayAgainRestartsFromTheBeginning) {
    AudioSource& s = w.MakeSource(oneSecond.get());
    s.Play();
    w.Step(6);
    s.Play();
    // 6 + 7 frames are more than the 8 the clip lasts, so it can only be playing still if the
    // second Play began again at 0.
    w.Step(7);
    EXPECT_TRUE(s.IsPlaying());
    EXPECT_FLOAT_EQ(s.PlaybackTime(), 0.875f);
}

TEST_F(SourcePlayback, StopEndsPlaybackAtOnce) {
    AudioSource& s = w.MakeSource(oneSecond.get());
    s.Play();
    w.Step(2);
    s.Stop();
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_FLOAT_EQ(s.PlaybackTime(), 0.0f);
    w.Step();
    EXPECT_FALSE(s.IsPlaying());
}

TEST_F(SourcePlayback, DelayedPlayWaitsRealSecondsWhilePlayingAndThenRunsTheClip) {
    AudioSource& s = w.MakeSource(oneSecond.get());
    s.PlayDelayed(0.5f);
    // Four frames use up the 0.5 s delay exactly. The fifth is the clip's first, and the twelfth
    // in all is its eighth and last.
    w.Step(4);
    EXPECT_TRUE(s.IsPlaying());  // waiting counts as playing, so end-of-sound waits do not fire early
    EXPECT_FLOAT_EQ(s.PlaybackTime(), 0.0f);
    w.Step(1);
    EXPECT_FLOAT_EQ(s.PlaybackTime(), 0.125f);
    w.Step(6);
    EXPECT_TRUE(s.IsPlaying());
    w.Step(1);
    EXPECT_FALSE(s.IsPlaying());
}

TEST_F(SourcePlayback, DelayNotOnAFrameBoundaryStartsMidFrame) {
    AudioSource& s = w.MakeSource(oneSecond.get());
    s.pitch = 2;
    s.PlayDelayed(0.1875f);  // 1.5 frames
    w.Step(2);
    // Two frames are 0.25 s, of which 0.1875 s is delay. The remaining 0.0625 s runs at pitch 2
    // and gives 0.125 s of clip.
    EXPECT_FLOAT_EQ(s.PlaybackTime(), 0.0625f * 2);
}

TEST_F(SourcePlayback, NegativeOrNaNDelayPlaysAtOnce) {
    for (float delay : {-1.0f, std::nanf("")}) {
        AudioSource& s = w.MakeSource(oneSecond.get());
        s.PlayDelayed(delay);
        w.Step();
        // A full frame has been played, so neither value caused any wait.
        EXPECT_FLOAT_EQ(s.PlaybackTime(), 0.125f) << delay;
    }
}

TEST_F(SourcePlayback, LoopingClipWrapsAndKeepsPlaying) {
    AudioSource& s = w.MakeSource(oneSecond.get());
    s.loop = true;
    s.pitch = 1.5f;
    s.Play();
    w.Step(10);  // 1.25 s real, 1.875 s of clip
    EXPECT_TRUE(s.IsPlaying());
    // 1.875 s of clip minus one whole pass of 1 s leaves 0.875 s.
    EXPECT_NEAR(s.PlaybackTime(), 0.875f, 1e-6);
    // Turning the loop off takes effect during playback: the next frame would reach 0.875 + 0.1875
    // = 1.0625 s, past the end, so the source stops.
    s.loop = false;
    w.Step(1);
    EXPECT_FALSE(s.IsPlaying());
}

TEST_F(SourcePlayback, ZeroPitchHoldsThePlaybackTime) {
    AudioSource& s = w.MakeSource(oneSecond.get());
    s.Play();
    w.Step(2);
    s.pitch = 0;
    // Twenty frames are far more than the clip needs at normal speed, yet the source neither moves
    // nor ends while the pitch is 0.
    w.Step(20);
    EXPECT_TRUE(s.IsPlaying());
    EXPECT_FLOAT_EQ(s.PlaybackTime(), 0.25f);
    s.pitch = -3;  // counts as 0
    w.Step(2);
    EXPECT_FLOAT_EQ(s.PlaybackTime(), 0.25f);
}

TEST_F(SourcePlayback, SwitchingTheSourceOffStopsItAndOnAgainDoesNotResume) {
    AudioSource& s = w.MakeSource(oneSecond.get());
    s.Play();
    w.Step(2);
    s.SetEnabled(false);
    EXPECT_FALSE(s.IsPlaying());
    s.SetEnabled(true);
    w.Step();
    EXPECT_FALSE(s.IsPlaying());
}

TEST_F(SourcePlayback, AnInactiveObjectStopsItsSourceAndCancelsADelayedPlay) {
    AudioSource& s = w.MakeSource(oneSecond.get());
    s.PlayDelayed(0.25f);
    s.Owner().SetActive(false);
    EXPECT_FALSE(s.IsPlaying());
    s.Owner().SetActive(true);
    // The delay was two frames. Had it survived the switch, the clip would be in its third frame
    // by now.
    w.Step(4);
    EXPECT_FALSE(s.IsPlaying());
}

TEST_F(SourcePlayback, PlayOnEnablePlaysFromTheStartEachTimeTheSourceIsSwitchedOn) {
    AudioSource& s = w.MakeSource(oneSecond.get());
    s.loop = true;
    s.playOnEnable = true;
    // The source was enabled before playOnEnable was set, so it has to go off and on again to
    // trigger it.
    s.SetEnabled(false);
    s.SetEnabled(true);
    EXPECT_TRUE(s.IsPlaying());
    w.Step(3);
    s.SetEnabled(false);
    s.SetEnabled(true);
    // Three frames had moved the time to 0.375 s, so 0 shows a fresh start and not a resumed one.
    EXPECT_FLOAT_EQ(s.PlaybackTime(), 0.0f);
    EXPECT_TRUE(s.IsPlaying());
}

TEST_F(SourcePlayback, PlayIsRefusedWithAWarningWhenSwitchedOffOrWithoutAClip) {
    // Captures the warnings for the counts at the end. They contain the object names given below,
    // so the names and the expected texts must change together.
    LogCapture log;
    log.SetEcho(false);
    AudioSource& noClip = w.MakeSource(nullptr, {}, "empty");
    noClip.Play();
    EXPECT_FALSE(noClip.IsPlaying());
    AudioSource& off = w.MakeSource(oneSecond.get(), {}, "off");
    off.SetEnabled(false);
    off.Play();
    EXPECT_FALSE(off.IsPlaying());
    EXPECT_EQ(log.Count(LogLevel::Warning, "AudioSource on 'empty' has no clip to play"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "AudioSource on 'off' is switched off and cannot play"), 1);
}

TEST_F(SourcePlayback, AClipDestroyedWhilePlayingEndsPlayback) {
    // A clip of its own, so that the test can destroy it without touching the fixture's clip.
    auto clip = ConstantClip(1.0f);
    AudioSource& s = w.MakeSource(clip.get());
    // Looping rules out a natural end, so only the loss of the clip can stop the source.
    s.loop = true;
    s.Play();
    w.Step();
    clip.reset();
    w.Step();
    EXPECT_FALSE(s.IsPlaying());
}

TEST_F(SourcePlayback, CloneCopiesTheAuthoredFieldsButNotThePlayback) {
    AudioMixer mixer;
    AudioMixerGroup& sfx = mixer.AddGroup("Master");
    SceneObject& tmpl = w.World().CreateTemplate("gun");
    auto& src = tmpl.AddComponent<AudioSource>();
    src.clip = oneSecond.get();
    src.outputGroup = &sfx;
    // The values from here on differ from a new source's defaults, so a field that is not copied
    // shows up as a mismatch.
    src.volume = 0.3f;
    src.pitch = 1.2f;
    src.loop = true;
    src.spatialBlend = 0.7f;
    src.priority = 10;
    src.minDistance = 2;
    src.maxDistance = 40;
    SceneObject& clone = w.World().Clone(tmpl);
    auto* c = clone.GetComponent<AudioSource>();
    ASSERT_NE(c, nullptr);
    // The clone refers to the same clip and the same mixer group as its template, not to copies of
    // them.
    EXPECT_EQ(c->clip.Get(), oneSecond.get());
    EXPECT_EQ(c->outputGroup.Get(), &sfx);
    EXPECT_FLOAT_EQ(c->volume, 0.3f);
    EXPECT_FLOAT_EQ(c->pitch, 1.2f);
    EXPECT_TRUE(c->loop);
    EXPECT_FLOAT_EQ(c->spatialBlend, 0.7f);
    EXPECT_EQ(c->priority, 10);
    EXPECT_FLOAT_EQ(c->minDistance, 2.0f);
    EXPECT_FLOAT_EQ(c->maxDistance, 40.0f);
    EXPECT_FALSE(c->IsPlaying());
}

TEST_F(SourcePlayback, DefaultsMatchAFreshlyAddedSource) {
    AudioSource& s = w.MakeSource(nullptr);
    EXPECT_FLOAT_EQ(s.volume, 1.0f);
    EXPECT_FLOAT_EQ(s.pitch, 1.0f);
    EXPECT_FALSE(s.loop);
    // Sources are flat unless told otherwise, so their distance to the listener does not matter by
    // default.
    EXPECT_FLOAT_EQ(s.spatialBlend, 0.0f);
    EXPECT_EQ(s.priority, 128);
    EXPECT_FLOAT_EQ(s.minDistance, 1.0f);
    EXPECT_FLOAT_EQ(s.maxDistance, 500.0f);
    EXPECT_FALSE(s.outputGroup);
    EXPECT_FALSE(s.playOnEnable);
}
