/*
 * Tests play one-shot sounds through static functions that create a root object named TempAudio,
 * and check its settings and how long it lives. Routing to a mixer group goes through a static
 * mixer pointer that an AudioFunctions component publishes when it starts, so routed tests call
 * Publish before they play. Lifetimes are checked by counting the temporary objects just before
 * and just after the clip's two seconds, which are 120 frames.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/frontend/AudioFunctions.h"
#include "platform/audio/Audio.h"
#include "support/TestWorld.h"

using game::AudioFunctions;

namespace {

class OneShotAudio : public ::testing::Test {
protected:
    OneShotAudio() {
        log.SetEcho(false);
        sfx = &mixer.AddGroup("Master");
        sfx = &mixer.AddGroup("SoundEffects");
        clip = engine::AudioClip::Create("boom", 8000, 1, std::vector<float>(16000, 0.0f));  // 2 s
    }
    // The static pointer may still refer to this fixture's mixer, which dies with it. Clearing it
    // also gives the next test a start with nothing published.
    ~OneShotAudio() override { AudioFunctions::mixer = nullptr; }

    /// An AudioFunctions component publishing `m`, started.
    void Publish(engine::AudioMixer& m) {
        auto& f = w.World().CreateObject("Audio").AddComponent<AudioFunctions>();
        f.audioMixer = &m;
        // The mixer is published when the component starts, not when the field is set, so one
        // frame has to run before a routed sound can find it.
        w.Step();
    }
    // Looks at scene roots only, which is enough because the temporary objects have no parent. The
    // name comparison adds 0 or 1.
    int TempObjects() {
        int n = 0;
        for (engine::SceneObject* root : w.World().SceneRoots()) n += root->GetName() == "TempAudio";
        return n;
    }

    testing_support::TestWorld w;
    engine::LogCapture log;
    engine::AudioMixer mixer;
    engine::AudioMixerGroup* sfx = nullptr;
    std::unique_ptr<engine::AudioClip> clip;
};

}  // namespace

TEST_F(OneShotAudio, CreateAudioSourceMakesABareObjectAtTheOrigin) {
    engine::AudioSource* source = AudioFunctions::CreateAudioSource();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetName(), "TempAudio");
    EXPECT_EQ(source->Owner().Components().size(), 1u);
    EXPECT_EQ(source->GetTransform().Position(), engine::Vec3::Zero());
    EXPECT_EQ(source->GetTransform().Parent(), nullptr);
    EXPECT_FALSE(source->IsPlaying());
    // Ten seconds of frames: a bare source has no clip to take a lifetime from and must still be
    // there.
    w.Step(600);
    EXPECT_EQ(TempObjects(), 1) << "nothing is scheduled";
}

TEST_F(OneShotAudio, ThePlainFormPlaysUnroutedAndGoesAfterTheClipsLength) {
    engine::AudioSource* source = AudioFunctions::PlayClipAtPosition(clip.get(), {1, 2, 3});
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetTransform().Position(), (engine::Vec3{1, 2, 3}));
    EXPECT_EQ(source->clip.Get(), clip.get());
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_FALSE(source->outputGroup);
    // The clip's 2 s are 120 frames, so the object is still there after 119 and gone by 121. The
    // one-frame margin on both sides keeps rounding of the summed frame times from deciding the
    // result.
    w.Step(119);
    EXPECT_EQ(TempObjects(), 1);
    w.Step(2);
    EXPECT_EQ(TempObjects(), 0);
}

// Options are read by position as pitch, spatial blend and volume. Those left out keep 1, 0 and 1:
// {0.5, 0.7} gives pitch 0.5, blend 0.7 and volume 1. A fourth value, 9.0 here, changes nothing
// and causes no warning.
TEST_F(OneShotAudio, TheRoutedFormSetsAsManyOptionsAsItIsGiven) {
    Publish(mixer);
    struct Case {
        std::vector<float> options;
        float pitch, blend, volume;
    };
    const Case cases[] = {{{}, 1, 0, 1},
                          {{0.5f}, 0.5f, 0, 1},
                          {{0.5f, 0.7f}, 0.5f, 0.7f, 1},
                          {{0.5f, 0.7f, 0.3f}, 0.5f, 0.7f, 0.3f},
                          {{0.5f, 0.7f, 0.3f, 9.0f}, 0.5f, 0.7f, 0.3f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.size());
        engine::AudioSource* s =
            AudioFunctions::PlayClipAtPosition(clip.get(), {}, "SoundEffects", c.options);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->outputGroup.Get(), sfx);
        EXPECT_FLOAT_EQ(s->pitch, c.pitch);
        EXPECT_FLOAT_EQ(s->spatialBlend, c.blend);
        EXPECT_FLOAT_EQ(s->volume, c.volume);
        EXPECT_TRUE(s->IsPlaying());
    }
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 0);
}

TEST_F(OneShotAudio, TheLifetimeIsTheClipsLengthWhateverThePitch) {
    Publish(mixer);
    // A lifetime stretched by the pitch would be 2 / 0.5 = 4 s, or 240 frames. The object must be
    // gone by frame 121 all the same.
    const float options[] = {0.5f};
    AudioFunctions::PlayClipAtPosition(clip.get(), {}, "SoundEffects", options);
    w.Step(119);
    EXPECT_EQ(TempObjects(), 1);
    w.Step(2);
    EXPECT_EQ(TempObjects(), 0);
}

TEST_F(OneShotAudio, TheMixerOfTheLastStartedComponentIsUsedAndOutlivesIt) {
    engine::AudioMixer other;
    other.AddGroup("Master");
    engine::AudioMixerGroup& otherSfx = other.AddGroup("SoundEffects");
    auto& first = w.World().CreateObject("A").AddComponent<AudioFunctions>();
    first.audioMixer = &mixer;
    w.Step();
    auto& second = w.World().CreateObject("B").AddComponent<AudioFunctions>();
    second.audioMixer = &other;
    w.Step();
    // Destroying the later component must neither clear the static pointer nor bring back the
    // first one's mixer. Both mixers have a SoundEffects group, so only comparing the group's
    // address tells them apart.
    w.World().Destroy(second.Owner());
    w.Step();
    engine::AudioSource* s = AudioFunctions::PlayClipAtPosition(clip.get(), {}, "SoundEffects", {});
    EXPECT_EQ(s->outputGroup.Get(), &otherSfx);
}

TEST_F(OneShotAudio, APlainSoundThenARoutedOneOnlyTheSecondHasAGroup) {
    Publish(mixer);
    engine::AudioSource* plain = AudioFunctions::PlayClipAtPosition(clip.get(), {});
    // The path from the master group finds the same group as the bare name used in the other
    // tests.
    engine::AudioSource* routed =
        AudioFunctions::PlayClipAtPosition(clip.get(), {}, "Master/SoundEffects", {});
    EXPECT_FALSE(plain->outputGroup);
    EXPECT_EQ(routed->outputGroup.Get(), sfx);
}

TEST_F(OneShotAudio, WithoutAMixerOrAMatchingGroupTheSoundPlaysUnroutedWithOneWarning) {
    // No mixer published yet.
    engine::AudioSource* a = AudioFunctions::PlayClipAtPosition(clip.get(), {}, "SoundEffects", {});
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->outputGroup);
    EXPECT_TRUE(a->IsPlaying());
    // Warnings add up over the test: one for the missing mixer here, then a second for the
    // unmatched group name below.
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 1);
    Publish(mixer);
    engine::AudioSource* b = AudioFunctions::PlayClipAtPosition(clip.get(), {}, "Music", {});
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->outputGroup);
    EXPECT_TRUE(b->IsPlaying());
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 2);
    EXPECT_TRUE(log.Contains("no group matching 'Music'"));
}

// A null clip, in both forms, and a clip without samples each return null before an object is
// created, so callers have to check the result. Three calls give three warnings.
TEST_F(OneShotAudio, AnEmptyClipCreatesNothingAndWarns) {
    Publish(mixer);
    auto empty = std::make_unique<engine::AudioClip>();
    EXPECT_EQ(AudioFunctions::PlayClipAtPosition(nullptr, {}), nullptr);
    EXPECT_EQ(AudioFunctions::PlayClipAtPosition(nullptr, {}, "SoundEffects", {}), nullptr);
    EXPECT_EQ(AudioFunctions::PlayClipAtPosition(empty.get(), {}), nullptr);
    EXPECT_EQ(TempObjects(), 0);
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 3);
}
