#pragma once
// An enemy's sounds: the hit sound on its own audio source with a random pitch change, and the
// death sound played once through the mixer group "SoundEffects".
#include "platform/audio/Audio.h"
#include "platform/core/Core.h"

namespace game {

class EnemySounds : public engine::Component {
    ENGINE_COMPONENT(EnemySounds, engine::Component)
public:
    engine::Ref<engine::AudioSource> hitAudioSource;  // on the enemy; plays the hit sound
    float hitEffectPitchDistortion = 0;               // half-width of the random pitch change
    engine::Ref<engine::AudioClip> deathEffect;       // the death sound
    float deathEffectPitch = 1;                       // base pitch of the death sound
    float deathEffectPitchDistortion = 0;             // half-width of its random pitch change
    float deathEffectSpatialBlend = 0;                // 0 = flat, 1 = fully positional
    float deathEffectVolume = 1;
    float m_InitialHitEffectPitch = 1;  // the hit source's authored pitch, read in the start hook

    /// Plays the hit sound from its start at the authored pitch ± the distortion.
    void PlayHitEffect();
    /// Plays the death sound once at the enemy's position through "SoundEffects". Called by
    /// animation events, not by code.
    void PlayDeathEffect();

    void OnStart() override;

    static void Describe(engine::TypeBuilder<EnemySounds>& t);

    static constexpr const char* kMixerGroup = "SoundEffects";
};

}  // namespace game
