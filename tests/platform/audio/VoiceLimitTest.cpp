/*
 * Checks which playing sources get a real voice when there are more of them than the limit allows,
 * and that the others go virtual without losing their place. The choice is read after a world
 * step, from IsVirtual and VoiceCount, and in one test also from the rendered sum.
 */
#include <gtest/gtest.h>

#include "AudioTestSupport.h"

using namespace engine;
using audio_test::AudioWorld;
using audio_test::ConstantClip;

namespace {

class VoiceLimit : public ::testing::Test {
protected:
    AudioWorld w{0.125f};
    // Levels that are powers of two, so the rendered sum tells which sources were mixed.
    std::vector<std::unique_ptr<AudioClip>> clips;

    // The source is given a raw clip pointer, so the fixture owns the clip. Growing the vector
    // moves the owning pointers but leaves the clips where they are.
    AudioSource& Playing(float level, int priority, float volume = 1) {
        clips.push_back(ConstantClip(4.0f, level));
        AudioSource& s = w.MakeSource(clips.back().get());
        s.priority = priority;
        s.volume = volume;
        s.Play();
        return s;
    }
};

}  // namespace

TEST_F(VoiceLimit, LowestPrioritiesAreVirtualisedAndKeepTheirTime) {
    w.System().SetMaxVoices(2);
    AudioSource& low = Playing(1.0f / 16, 200);
    AudioSource& top = Playing(1.0f / 8, 0);
    AudioSource& normal = Playing(1.0f / 4, 128);
    AudioSource& high = Playing(1.0f / 2, 50);
    w.Step();
    EXPECT_FALSE(top.IsVirtual());
    EXPECT_FALSE(high.IsVirtual());
    EXPECT_TRUE(normal.IsVirtual());
    EXPECT_TRUE(low.IsVirtual());
    EXPECT_TRUE(low.IsPlaying());
    EXPECT_EQ(w.System().VoiceCount(), 2);
    // A lower number ranks higher, so priorities 0 and 50 win and the sum is 0.125 + 0.5 = 0.625.
    EXPECT_FLOAT_EQ(w.Render().Left(0), 1.0f / 8 + 1.0f / 2);

    w.Step(3);
    // Four steps of 0.125 s have passed since Play; the next one brings the time to 0.625.
    EXPECT_FLOAT_EQ(low.PlaybackTime(), 0.5f);  // silent, but its time ran on
    high.Stop();
    w.Step();
    EXPECT_FALSE(normal.IsVirtual());  // takes the freed voice, where its time has got to
    EXPECT_FLOAT_EQ(normal.PlaybackTime(), 0.625f);
    EXPECT_TRUE(low.IsVirtual());
    w.Render();  // the stopped one fades out
    EXPECT_FLOAT_EQ(w.Render().Left(0), 1.0f / 8 + 1.0f / 4);
}

TEST_F(VoiceLimit, EqualPrioritiesGoToTheLouderThenTheOlderSource) {
    w.System().SetMaxVoices(2);
    AudioSource& older = Playing(1.0f / 4, 128, 0.5f);
    AudioSource& newer = Playing(1.0f / 4, 128, 0.5f);
    AudioSource& louder = Playing(1.0f / 4, 128, 1.0f);
    w.Step();
    EXPECT_FALSE(louder.IsVirtual());
    EXPECT_FALSE(older.IsVirtual());
    EXPECT_TRUE(newer.IsVirtual());
}

TEST_F(VoiceLimit, SilentSourcesTakeNoVoice) {
    w.System().SetMaxVoices(2);
    AudioMixer mixer;
    mixer.AddGroup("Master");
    AudioMixerGroup& sfx = mixer.AddGroup("SFX");
    // A group at -80 counts as silent, so its source uses no voice despite priority 0, yet it is
    // not reported as virtual.
    sfx.volume = -80;
    AudioSource& muted = Playing(1.0f / 2, 0);
    muted.outputGroup = &sfx;
    AudioSource& a = Playing(1.0f / 4, 128);
    AudioSource& b = Playing(1.0f / 8, 128);
    w.Step();
    EXPECT_FALSE(a.IsVirtual());
    EXPECT_FALSE(b.IsVirtual());
    EXPECT_FALSE(muted.IsVirtual());
    EXPECT_TRUE(muted.IsPlaying());
    EXPECT_EQ(w.System().VoiceCount(), 2);
}

TEST_F(VoiceLimit, DefaultLimitIsThirtyTwoVoices) {
    for (int i = 0; i < 40; ++i) Playing(1.0f / 64, i);
    w.Step();
    EXPECT_EQ(w.System().MaxVoices(), 32);
    EXPECT_EQ(w.System().VoiceCount(), 32);
    int virtualCount = 0;
    for (AudioSource* s : w.World().FindAll<AudioSource>()) virtualCount += s->IsVirtual() ? 1 : 0;
    // 40 sources less 32 voices leaves 8.
    EXPECT_EQ(virtualCount, 8);
}
