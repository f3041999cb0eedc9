/*
 * Checks the two sounds of an enemy: the hit sound on its own audio source and the death sound on
 * a temporary source. The fixture puts clips, pitches and spreads on the enemy template, and each
 * Spawn then makes an enemy with those values. Hits arrive through Damage or directly through
 * PlayHitEffect; the death sound is started directly or by an animation event. The death sound
 * leaves through the mixer group that the scene's AudioFunctions makes available.
 */
#include <gtest/gtest.h>

#include "EnemyWorld.h"
#include "game/frontend/AudioFunctions.h"

using namespace engine;
using enemies_test::EnemyWorld;
using game::EnemySounds;

namespace {

class EnemySoundsTest : public ::testing::Test, public EnemyWorld {
protected:
    // The template, the mixer and the audio object are all set up before Match, so that enemies
    // spawned later find them complete.
    EnemySoundsTest() {
        // 800 samples at 8000 per second last 0.1 seconds, and the death clip with 8000 samples
        // lasts a full second. The death clip is therefore still playing when a test looks at it a
        // moment later.
        hitClip = AudioClip::Create("hit", 8000, 1, std::vector<float>(800, 0.1f));
        deathClip = AudioClip::Create("death", 8000, 1, std::vector<float>(8000, 0.1f));
        AudioSource& hit = *enemyTemplate->GetComponent<AudioSource>();
        hit.clip = hitClip.get();
        hit.pitch = 1.2f;
        EnemySounds& sounds = *enemyTemplate->GetComponent<EnemySounds>();
        sounds.hitEffectPitchDistortion = 0.1f;
        sounds.deathEffect = deathClip.get();
        sounds.deathEffectPitch = 0.8f;
        sounds.deathEffectPitchDistortion = 0.05f;
        sounds.deathEffectSpatialBlend = 0.7f;
        sounds.deathEffectVolume = 0.6f;

        auto mixer = std::make_unique<AudioMixer>();
        mixer->AddGroup("Master");
        // The group belongs to the mixer, so this pointer is good for as long as the assets list
        // keeps the mixer.
        effects = &mixer->AddGroup("SoundEffects");
        SceneObject& audio = World().CreateObject("Audio");
        audio.AddComponent<game::AudioFunctions>().audioMixer = mixer.get();
        assets.push_back(std::move(mixer));
        Match();
    }
    // The death sound plays on an object of its own named "TempAudio", so the tests find it by
    // that name and not through the enemy.
    std::vector<AudioSource*> TempSources() {
        std::vector<AudioSource*> out;
        for (AudioSource* s : World().FindAll<AudioSource>())
            if (s->Owner().GetName() == "TempAudio") out.push_back(s);
        return out;
    }

    std::unique_ptr<AudioClip> hitClip, deathClip;
    AudioMixerGroup* effects = nullptr;
};

// The authored pitch is 1.2 and the spread 0.1, so each hit must land between 1.1 and 1.3. With
// 400 hits the lowest and highest come close to both ends, and the average stays near 1.2. A
// spread added to the previous pitch, not to the initial one, would drift out of the range.
TEST_F(EnemySoundsTest, HitSoundPlaysWithItsPitchSpreadAroundTheAuthoredPitch) {
    EnemySounds& sounds = *Spawn().GetComponent<EnemySounds>();
    AudioSource& hit = *sounds.hitAudioSource;
    EXPECT_FLOAT_EQ(sounds.m_InitialHitEffectPitch, 1.2f);
    float low = 10, high = 0, sum = 0;
    constexpr int kHits = 400;
    for (int i = 0; i < kHits; ++i) {
        // The source is stopped before each hit, so IsPlaying speaks for this hit and not for the
        // one before.
        hit.Stop();
        sounds.PlayHitEffect();
        EXPECT_TRUE(hit.IsPlaying());
        low = std::min(low, hit.pitch);
        high = std::max(high, hit.pitch);
        sum += hit.pitch;
    }
    EXPECT_GE(low, 1.1f - 1e-6f);
    EXPECT_LE(high, 1.3f + 1e-6f);
    EXPECT_LT(low, 1.12f);  // the spread is used, not a fixed offset
    EXPECT_GT(high, 1.28f);
    EXPECT_NEAR(sum / kHits, 1.2f, 0.01f);
}

TEST_F(EnemySoundsTest, EveryHitPlaysTheHitSound) {
    game::EnemyStats& enemy = Spawn();
    AudioSource& hit = *enemy.GetComponent<AudioSource>();
    EXPECT_FALSE(hit.IsPlaying());
    enemy.Damage(1);
    EXPECT_TRUE(hit.IsPlaying());
}

// An enemy without a hit clip is valid data, so hitting it must not fill the log. Two hits are
// made to catch a warning on a repeated hit as well.
TEST_F(EnemySoundsTest, HitSourceWithoutAClipStaysSilentWithoutWarnings) {
    enemyTemplate->GetComponent<AudioSource>()->clip = nullptr;
    game::EnemyStats& enemy = Spawn();
    LogCapture log;
    log.SetEcho(false);
    enemy.Damage(1);
    enemy.Damage(1);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0);
    EXPECT_FALSE(enemy.GetComponent<AudioSource>()->IsPlaying());
}

// The pitch is 0.8 with a spread of 0.05, which gives 0.75 to 0.85. The temporary source must
// carry the clip, blend, volume and mixer group itself, because it shares nothing with the enemy's
// hit source.
TEST_F(EnemySoundsTest, DeathSoundPlaysOnceAtTheEnemyThroughSoundEffects) {
    game::EnemyStats& enemy = Spawn({5, 0, 2});
    enemy.GetComponent<EnemySounds>()->PlayDeathEffect();
    std::vector<AudioSource*> temp = TempSources();
    ASSERT_EQ(temp.size(), 1u);
    AudioSource& s = *temp.front();
    EXPECT_EQ(s.clip.Get(), deathClip.get());
    EXPECT_EQ(s.outputGroup.Get(), effects);
    EXPECT_LT(Vec3::Distance(s.GetTransform().Position(), enemy.GetTransform().Position()), 1e-4f);
    EXPECT_GE(s.pitch, 0.75f - 1e-6f);
    EXPECT_LE(s.pitch, 0.85f + 1e-6f);
    EXPECT_FLOAT_EQ(s.spatialBlend, 0.7f);
    EXPECT_FLOAT_EQ(s.volume, 0.6f);
    EXPECT_TRUE(s.IsPlaying());
}

// The animation event refers to PlayDeathEffect by name, so the operation has to stay registered
// under it. The event is at 0.1 seconds: no temporary source exists right after the spawn, and
// exactly one does after 0.2 seconds.
TEST_F(EnemySoundsTest, AnimationEventsCallTheDeathSoundByName) {
    auto clip = std::make_unique<AnimationClip>();
    clip->length = 1;
    AnimationEvent event;
    event.time = 0.1f;
    event.operation = "PlayDeathEffect";
    clip->events.push_back(event);
    auto controller = std::make_unique<AnimationController>();
    AnimationState state;
    state.name = "Dying";
    state.clip = clip.get();
    controller->states.push_back(state);
    enemyTemplate->AddComponent<AnimationStateMachine>().controller = controller.get();
    assets.push_back(std::move(clip));
    assets.push_back(std::move(controller));

    Spawn();
    EXPECT_TRUE(TempSources().empty());
    GetEngine().RunFor(0.2f);
    EXPECT_EQ(TempSources().size(), 1u);
}

}  // namespace
