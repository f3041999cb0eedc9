/*
 * Renders blocks of sound from a world with a silent backend and compares single samples with
 * values worked out by hand. Game state reaches the renderer through Step, so tests change sources
 * or mixer groups, step, and only then render. Each block rendered moves the voices on, and a
 * source that stops or is muted fades over one block, which is why silence is checked on the block
 * after. Constant clips make levels easy to add up, and ramp clips show the position being read.
 * The last test renders from a second thread while frames run.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "AudioTestSupport.h"

using namespace engine;
using audio_test::AudioWorld;
using audio_test::ConstantClip;

namespace {

/// Mono clip whose sample i is i / frames: rendered values tell where the cursor was.
std::unique_ptr<AudioClip> RampClip(int frames, int frequency = 48000) {
    std::vector<float> s(static_cast<std::size_t>(frames));
    // Dividing by frames keeps the last sample just below 1. With 100 frames the values run from 0
    // to 0.99.
    for (int i = 0; i < frames; ++i) s[static_cast<std::size_t>(i)] = static_cast<float>(i) / frames;
    return AudioClip::Create("ramp", frequency, 1, std::move(s));
}

class Render : public ::testing::Test {
protected:
    // Frames of 1/8 s, which is 6000 output frames at 48000 Hz.
    AudioWorld w{0.125f};
    // Two seconds long, so the tones outlast the few frames that the tests step through.
    std::unique_ptr<AudioClip> tone = ConstantClip(2.0f, 0.5f);
    std::unique_ptr<AudioClip> quietTone = ConstantClip(2.0f, 0.25f);
};

// The game's mixer: Master with Music and SoundEffects, the latter exposed as "SFX".
struct GameMixer {
    AudioMixer mixer;
    AudioMixerGroup& master = mixer.AddGroup("Master");
    AudioMixerGroup& music = mixer.AddGroup("Music");
    AudioMixerGroup& sfx = mixer.AddGroup("SoundEffects");
    // The constructor body runs after the groups above have been added, so sfx already exists.
    GameMixer() { mixer.ExposeVolume("SFX", sfx); }
};

}  // namespace

TEST_F(Render, NothingPlayingRendersSilence) {
    w.Step();
    EXPECT_TRUE(w.Render().Silent());
}

TEST_F(Render, AFlatSourceIsHeardAtItsLevelOnBothChannels) {
    // Placed 30 units away on purpose: a flat source ignores distance and direction. The level is
    // clip 0.5 x volume 0.5 = 0.25 on either side.
    AudioSource& s = w.MakeSource(tone.get(), {30, 0, 0});
    s.volume = 0.5f;
    s.Play();
    w.Step();
    auto out = w.Render();
    EXPECT_FLOAT_EQ(out.Left(0), 0.25f);
    EXPECT_FLOAT_EQ(out.Right(479), 0.25f);
    EXPECT_FLOAT_EQ(out.PeakLeft(), 0.25f);
    EXPECT_EQ(w.System().VoiceCount(), 1);
}

TEST_F(Render, SoundEffectsGroupAtMinusEightySilencesItsSourcesButNotASourceWithoutGroup) {
    GameMixer g;
    ASSERT_TRUE(g.mixer.SetFloat("SFX", -80));
    AudioSource& routed = w.MakeSource(tone.get());
    routed.outputGroup = g.mixer.FindMatchingGroups("SoundEffects").front();
    routed.Play();
    w.Step();
    EXPECT_TRUE(w.Render().Silent());

    AudioSource& plain = w.MakeSource(quietTone.get());
    plain.Play();
    w.Step();
    auto out = w.Render();
    EXPECT_FLOAT_EQ(out.PeakLeft(), 0.25f);  // the plain source alone
    EXPECT_FLOAT_EQ(out.PeakRight(), 0.25f);

    ASSERT_TRUE(g.mixer.SetFloat("SFX", 0));
    w.Step();
    EXPECT_FLOAT_EQ(w.Render().Left(0), 0.75f);  // both again; the routed one joins at its full level
}

TEST_F(Render, GroupVolumesScaleDownTheTreeAndTheMusicGroupIsNotTouchedBySfx) {
    GameMixer g;
    g.master.volume = -6.0206f;  // half
    g.mixer.SetFloat("SFX", -80);
    AudioSource& music = w.MakeSource(tone.get());
    music.outputGroup = &g.music;
    music.Play();
    w.Step();
    // The tone's 0.5 halved by the master gives 0.25. Had the muted SFX group reached the music,
    // this would be silent.
    EXPECT_NEAR(w.Render().PeakLeft(), 0.25f, 1e-4);
}

TEST_F(Render, MutingTheGroupWhilePlayingFadesOutOverOneBlockThenRendersSilence) {
    GameMixer g;
    AudioSource& s = w.MakeSource(tone.get());
    s.outputGroup = &g.sfx;
    s.Play();
    w.Step();
    EXPECT_FLOAT_EQ(w.Render().Left(0), 0.5f);
    // The change is made between blocks and handed over by the next Step, so the following block
    // ramps from the old gain to the new one.
    g.mixer.SetFloat("SFX", -80);
    w.Step();
    auto fade = w.Render();
    EXPECT_GT(fade.Left(0), 0.4f);     // starts near the old level ...
    EXPECT_LT(fade.Left(479), 0.01f);  // ... and ramps to nothing, without a click
    EXPECT_TRUE(w.Render().Silent());
}

TEST_F(Render, ASwitchedOffOrStoppedSourceGoesSilent) {
    AudioSource& a = w.MakeSource(tone.get());
    AudioSource& b = w.MakeSource(tone.get());
    a.Play();
    b.Play();
    w.Step();
    // Two tones of 0.5 add up to exactly 1, so the clamp does not hide a wrong sum.
    EXPECT_FLOAT_EQ(w.Render().Left(0), 1.0f);
    a.SetEnabled(false);
    b.Stop();
    w.Step();
    w.Render();  // the fade-out block
    EXPECT_TRUE(w.Render().Silent());
}

TEST_F(Render, ADestroyedSourceObjectGoesSilent) {
    AudioSource& a = w.MakeSource(tone.get());
    a.Play();
    w.Step();
    EXPECT_FALSE(w.Render().Silent());
    w.World().Destroy(a.Owner());
    w.Step(2);
    // Result ignored, because this block may still hold the fade-out.
    w.Render();
    EXPECT_TRUE(w.Render().Silent());
}

TEST_F(Render, PitchResamplesTheClipWithLinearInterpolation) {
    auto ramp = RampClip(48000);
    struct Case {
        float pitch;
        double frameStep;  // clip frames per output frame
    };
    for (Case c : {Case{1.0f, 1.0}, Case{2.0f, 2.0}, Case{0.5f, 0.5}, Case{1.25f, 1.25}}) {
        // A new world for each pitch keeps earlier voices out of the sum.
        AudioWorld fresh{0.125f};
        AudioSource& s = fresh.MakeSource(ramp.get());
        s.pitch = c.pitch;
        s.Play();
        fresh.Step();
        // At pitch 2 the frame moves the cursor 0.125 x 2 x 48000 = 12000 clip frames, so output
        // frame 0 reads 0.25 and frame 7 reads 12014 / 48000.
        const double start = 0.125 * c.pitch * 48000;  // where the frame left it
        auto out = fresh.Render(100);
        for (int k : {0, 1, 7, 99}) {
            // The ramp is a straight line, so linear interpolation between two samples gives the
            // exact value. At pitch 0.5, output frame 1 falls halfway between clip frames 3000 and
            // 3001.
            const double expected = (start + k * c.frameStep) / 48000.0;
            EXPECT_NEAR(out.Left(static_cast<std::size_t>(k)), expected, 1e-6)
                << "pitch " << c.pitch << " frame " << k;
        }
    }
}

TEST_F(Render, AClipAtAnotherRateIsConvertedToTheOutputRate) {
    auto ramp = RampClip(24000, 24000);  // one second at 24 kHz
    AudioSource& s = w.MakeSource(ramp.get());
    s.Play();
    w.Step();
    auto out = w.Render(4);
    // The cursor stands at clip frame 3000. At half the output rate it moves 0.5 clip frames per
    // output frame.
    const double start = 0.125 * 24000;
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(out.Left(static_cast<std::size_t>(k)), (start + 0.5 * k) / 24000, 1e-6);
}

TEST_F(Render, ALoopingClipWrapsInsideABlock) {
    auto ramp = RampClip(100);
    AudioSource& s = w.MakeSource(ramp.get());
    s.loop = true;
    s.Play();
    w.Step();  // 6000 clip frames in: a whole number of loops
    auto out = w.Render(250);
    // Frames 99 and 100 lie on either side of the wrap: the value drops from 0.99 to 0. Frame 249
    // is in the third pass and reads 0.49.
    for (int k : {0, 99, 100, 101, 249})
        EXPECT_FLOAT_EQ(out.Left(static_cast<std::size_t>(k)), (k % 100) / 100.0f) << k;
}

TEST_F(Render, AClipThatEndsInsideABlockLeavesTheRestSilent) {
    AudioWorld fine{0.001f};                     // 48 output frames per engine frame
    auto shortTone = ConstantClip(0.01f, 0.5f);  // 480 frames
    AudioSource& s = fine.MakeSource(shortTone.get());
    s.Play();
    fine.Step();
    // Asks for more than the 432 frames left, so the end falls inside the block.
    auto out = fine.Render(960);
    EXPECT_FLOAT_EQ(out.Left(0), 0.5f);
    EXPECT_FLOAT_EQ(out.Left(431), 0.5f);  // 480 - 48 frames were left
    EXPECT_FLOAT_EQ(out.Left(432), 0.0f);
    EXPECT_FLOAT_EQ(out.Right(959), 0.0f);
}

TEST_F(Render, StereoClipsKeepTheirChannels) {
    std::vector<float> samples;
    // Samples are interleaved, left then right. The opposite signs would reveal swapped or mixed
    // channels.
    for (int i = 0; i < 4800; ++i) samples.insert(samples.end(), {0.5f, -0.25f});
    auto stereo = AudioClip::Create("stereo", 48000, 2, std::move(samples));
    AudioSource& s = w.MakeSource(stereo.get());
    // Needed because 4800 frames last 0.1 s, less than the 0.125 s step. Without the loop the clip
    // would be over before the block is rendered.
    s.loop = true;
    s.Play();
    w.Step();
    auto out = w.Render();
    EXPECT_FLOAT_EQ(out.Left(10), 0.5f);
    EXPECT_FLOAT_EQ(out.Right(10), -0.25f);
}

TEST_F(Render, TheSumIsClampedAndSixteenBitOutputMatchesTheFloatOutput) {
    auto loud = ConstantClip(2.0f, 0.75f);
    w.MakeSource(loud.get()).Play();
    w.MakeSource(loud.get()).Play();
    w.Step();
    // The sum is 0.75 + 0.75 = 1.5 and is held at 1, which becomes 32767 in sixteen bits.
    EXPECT_FLOAT_EQ(w.Render().Peak(), 1.0f);
    auto pcm = w.silent->RenderInt16(8);
    // 8 frames of two channels make 16 values.
    ASSERT_EQ(pcm.size(), 16u);
    EXPECT_EQ(pcm[0], 32767);

    AudioWorld other;
    other.MakeSource(tone.get()).Play();
    other.Step();
    auto half = other.silent->RenderInt16(8);
    // Half of full scale lies between 16383 and 16384, so the tolerance of 1 allows either
    // rounding.
    EXPECT_NEAR(half[5], 16384, 1);
}

TEST_F(Render, AClipReplacedWhilePlayingIsPickedUpWithoutTouchingTheOldSamples) {
    auto clip = ConstantClip(2.0f, 0.5f);
    AudioSource& s = w.MakeSource(clip.get());
    s.Play();
    w.Step();
    EXPECT_FLOAT_EQ(w.Render().Left(0), 0.5f);
    // 96000 samples at 48000 Hz keep the clip's length of two seconds, so only the level changes.
    ASSERT_TRUE(clip->SetData(48000, 1, std::vector<float>(96000, 0.125f)));
    w.Step();
    auto crossfade = w.Render();
    // The first sample is the new 0.125 plus the old 0.5, still at full level.
    EXPECT_FLOAT_EQ(crossfade.Left(0), 0.625f);  // the new samples at once, the old ones fading out
    EXPECT_NEAR(crossfade.Left(479), 0.125f, 0.002f);
    EXPECT_FLOAT_EQ(w.Render().Left(0), 0.125f);
}

TEST_F(Render, RenderingOnAnotherThreadWhileFramesRunIsSafe) {
    // The device callback's situation: one thread pulls blocks while the main thread runs frames,
    // starts and stops sources and destroys clips. The sanitizer builds check the sharing.
    std::atomic<bool> stop{false};
    SilentAudioBackend* backend = w.silent;
    // The thread touches only the backend and the stop flag. Nothing between here and the join may
    // return early, because destroying a joinable std::thread ends the program.
    std::thread device([&] {
        while (!stop.load()) backend->Render(256);
    });
    std::vector<std::unique_ptr<AudioClip>> clips;
    for (int frame = 0; frame < 200; ++frame) {
        clips.push_back(ConstantClip(0.05f, 0.1f));
        AudioSource& s = w.MakeSource(clips.back().get());
        s.loop = frame % 3 == 0;
        // Pitches run from 0.5 to 1.7 in five steps, so voices started close together read their
        // clips at different speeds.
        s.pitch = 0.5f + (frame % 5) * 0.3f;
        s.Play();
        if (frame % 4 == 0) w.World().Destroy(s.Owner());
        if (clips.size() > 10) clips.erase(clips.begin());  // clips die while voices may still use them
        w.Step();
    }
    // The flag is set and the thread joined before the main thread renders again and before the
    // clips go out of scope.
    stop = true;
    device.join();
    // Some sound must be left: the last ten clips belong to frames 190 to 199, and the looping
    // sources of frames 195 and 198 were not destroyed.
    EXPECT_FALSE(w.Render().Silent());
}
