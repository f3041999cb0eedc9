/*
 * Checks the mixer without rendering any sound: the group tree, lookup by name or path, exposed
 * volume parameters and the conversion between decibels and gain. The fixture builds a tree in
 * which two groups share a name, so lookups have to tell them apart by their place. Parameters
 * write to a group's volume, and a group's effective gain is then the product of the gains from it
 * up to the master. The last tests cover the conversion on its own and the fields registered for
 * authored mixers.
 */
#include <gtest/gtest.h>

#include "platform/audio/AudioMixer.h"

using namespace engine;

namespace {

// Master
//   Music
//   SoundEffects
//     UI
//   Ambience
//     SoundEffects   (a second group of the same name, deeper)
class MixerTree : public ::testing::Test {
protected:
    AudioMixer mixer;
    // Members are initialised in this order, and the tree depends on it: the master comes first
    // because groups without a parent hang from it, and sfx and ambience must exist before their
    // children are added.
    AudioMixerGroup& master = mixer.AddGroup("Master");
    AudioMixerGroup& music = mixer.AddGroup("Music");
    AudioMixerGroup& sfx = mixer.AddGroup("SoundEffects");
    AudioMixerGroup& ui = mixer.AddGroup("UI", &sfx);
    AudioMixerGroup& ambience = mixer.AddGroup("Ambience");
    AudioMixerGroup& ambienceSfx = mixer.AddGroup("SoundEffects", &ambience);
};

// Gives the expected list a type, since EXPECT_EQ cannot compare a vector with a bare braced list.
std::vector<AudioMixerGroup*> Groups(std::initializer_list<AudioMixerGroup*> g) { return g; }

}  // namespace

TEST_F(MixerTree, GroupsWithoutParentGoUnderTheMasterAndKnowTheirPaths) {
    EXPECT_EQ(mixer.Master(), &master);
    EXPECT_EQ(music.parent.Get(), &master);
    EXPECT_EQ(master.Path(), "Master");
    EXPECT_EQ(ui.Path(), "Master/SoundEffects/UI");
    EXPECT_EQ(ambienceSfx.Path(), "Master/Ambience/SoundEffects");
}

TEST_F(MixerTree, GroupsAreFoundByNameOrBySubPath) {
    // Vector comparison also checks the order: the group directly under the master comes before
    // the deeper one.
    EXPECT_EQ(mixer.FindMatchingGroups("SoundEffects"), Groups({&sfx, &ambienceSfx}));
    EXPECT_EQ(mixer.FindMatchingGroups("Master/SoundEffects"), Groups({&sfx}));
    // A path may start below the master, but its parts must be direct parent and child. That is
    // why Music/SoundEffects finds nothing, although both names exist.
    EXPECT_EQ(mixer.FindMatchingGroups("Ambience/SoundEffects"), Groups({&ambienceSfx}));
    EXPECT_EQ(mixer.FindMatchingGroups("SoundEffects/UI"), Groups({&ui}));
    EXPECT_EQ(mixer.FindMatchingGroups("Master"), Groups({&master}));
    EXPECT_TRUE(mixer.FindMatchingGroups("Sound").empty());  // whole names only
    EXPECT_TRUE(mixer.FindMatchingGroups("Music/SoundEffects").empty());
    EXPECT_TRUE(mixer.FindMatchingGroups("Other/Master").empty());
    EXPECT_EQ(mixer.FindMatchingGroups("").size(), 6u);
}

TEST_F(MixerTree, ExposedVolumeIsSetAndReadByNameAndUnknownNamesReadFalse) {
    mixer.ExposeVolume("SFX", sfx);
    // Starts at an unlikely value, so reading 0 proves that GetFloat wrote to it.
    float v = 123;
    ASSERT_TRUE(mixer.GetFloat("SFX", v));
    EXPECT_FLOAT_EQ(v, 0.0f);
    EXPECT_TRUE(mixer.SetFloat("SFX", -80));
    EXPECT_FLOAT_EQ(sfx.volume, -80.0f);
    EXPECT_TRUE(mixer.GetFloat("SFX", v));
    EXPECT_FLOAT_EQ(v, -80.0f);

    float untouched = 7;
    // Music is a group's name but was never exposed, so both calls fail, the volume stays put and
    // the output variable keeps its 7.
    EXPECT_FALSE(mixer.SetFloat("Music", -10));
    EXPECT_FALSE(mixer.GetFloat("Music", untouched));
    EXPECT_FLOAT_EQ(untouched, 7.0f);
    EXPECT_FLOAT_EQ(music.volume, 0.0f);
}

TEST_F(MixerTree, ParameterValuesAreClampedAndNaNIsRefused) {
    mixer.ExposeVolume("SFX", sfx);
    EXPECT_TRUE(mixer.SetFloat("SFX", -200));
    EXPECT_FLOAT_EQ(sfx.volume, kSilenceDecibels);
    EXPECT_TRUE(mixer.SetFloat("SFX", 90));
    EXPECT_FLOAT_EQ(sfx.volume, kMaxDecibels);
    // NaN cannot be clamped to a limit, so the call fails and the volume keeps the maximum set
    // just before.
    EXPECT_FALSE(mixer.SetFloat("SFX", std::nanf("")));
    EXPECT_FLOAT_EQ(sfx.volume, kMaxDecibels);
}

TEST_F(MixerTree, ReExposingANameMovesItToTheNewGroup) {
    mixer.ExposeVolume("SFX", sfx);
    mixer.ExposeVolume("SFX", ambienceSfx);
    EXPECT_EQ(mixer.exposedParameters.size(), 1u);
    // With a single entry left under the name, the write reaches only the group exposed last.
    mixer.SetFloat("SFX", -6);
    EXPECT_FLOAT_EQ(ambienceSfx.volume, -6.0f);
    EXPECT_FLOAT_EQ(sfx.volume, 0.0f);
}

TEST_F(MixerTree, ParameterOfADestroyedGroupReadsFalse) {
    // Owned by the test and not by the mixer, so it can be destroyed while the parameter still
    // refers to it.
    auto orphan = std::make_unique<AudioMixerGroup>();
    mixer.ExposeVolume("Gone", *orphan);
    orphan.reset();
    float v = 1;
    EXPECT_FALSE(mixer.GetFloat("Gone", v));
    EXPECT_FALSE(mixer.SetFloat("Gone", 0));
}

TEST_F(MixerTree, EffectiveGainMultipliesTheChainAndSilenceWins) {
    sfx.volume = -6.0206f;  // half
    master.volume = -6.0206f;
    // UI itself is at 0 dB, so its gain is 1 x 0.5 x 0.5 = 0.25. Music passes only through the
    // master and gets 0.5.
    EXPECT_NEAR(ui.EffectiveGain(), 0.25f, 1e-4);
    EXPECT_NEAR(music.EffectiveGain(), 0.5f, 1e-4);
    sfx.volume = -80;
    // Compared exactly: at -80 dB the gain is zero and not merely small. The other SoundEffects
    // group is on a different branch and keeps 0.5.
    EXPECT_EQ(ui.EffectiveGain(), 0.0f);
    EXPECT_NEAR(ambienceSfx.EffectiveGain(), 0.5f, 1e-4);
}

TEST_F(MixerTree, AParentCycleInAuthoredDataDoesNotHang) {
    master.parent = &ui;  // Master -> ... -> UI -> Master
    EXPECT_FALSE(ui.Path().empty());
    EXPECT_GE(ui.EffectiveGain(), 0.0f);
    // Once the master has a parent, no group in the tree is without one, so there is no master to
    // return. The two checks before it mainly prove that walking up the parents ends.
    EXPECT_EQ(mixer.Master(), nullptr);
}

TEST(Decibels, ConvertBothWaysWithSilenceAtMinusEighty) {
    struct Case {
        float db, gain;
    };
    for (Case c :
         {Case{0, 1}, Case{-6.0206f, 0.5f}, Case{-20, 0.1f}, Case{20, 10}, Case{-79.9f, 1.0116e-4f}}) {
        // The tolerance scales with the expected gain, a thousandth of it, so the tiny gain at
        // -79.9 dB is tested as strictly as the large ones.
        EXPECT_NEAR(DecibelsToGain(c.db), c.gain, c.gain * 1e-3) << c.db;
        EXPECT_NEAR(GainToDecibels(c.gain), c.db, 0.05) << c.gain;
    }
    EXPECT_EQ(DecibelsToGain(-80), 0.0f);
    EXPECT_EQ(DecibelsToGain(-120), 0.0f);
    EXPECT_EQ(DecibelsToGain(std::nanf("")), 0.0f);
    EXPECT_FLOAT_EQ(DecibelsToGain(40), 10.0f);  // held at the maximum
    EXPECT_EQ(GainToDecibels(0), kSilenceDecibels);
}

TEST(MixerRegistry, GroupsParametersAndTheMixerRegisterTheirAuthoredFields) {
    const FieldInfo* parent = AudioMixerGroup::StaticType().FindField("parent");
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->Type().Target(), &AudioMixerGroup::StaticType());  // a type referring to itself
    EXPECT_NE(AudioMixerGroup::StaticType().FindField("volume"), nullptr);
    EXPECT_NE(AudioMixer::StaticType().FindField("groups"), nullptr);
    EXPECT_NE(AudioMixer::StaticType().FindField("exposedParameters"), nullptr);
    for (const char* f : {"name", "group", "kind"})
        EXPECT_NE(AudioMixerParameter::StaticType().FindField(f), nullptr) << f;
    EXPECT_NE(TypeRegistry::Find("AudioMixer"), nullptr);
    EXPECT_NE(TypeRegistry::Find("AudioSource"), nullptr);
}
