/*
 * Plays an enemy's hit and death sounds with a randomly shifted pitch. The start hook stores the
 * pitch of the hit source, and every hit derives its pitch from that stored value, so a hit uses
 * the authored pitch only after the start hook has run. The death sound leaves that source alone:
 * its clip goes to AudioFunctions together with a position and its own settings.
 */
#include "game/enemies/EnemySounds.h"

#include <array>

#include "game/frontend/AudioFunctions.h"

namespace game {
using namespace engine;

ENGINE_DEFINE_TYPE(EnemySounds)

void EnemySounds::Describe(TypeBuilder<EnemySounds>& t) {
    t.Field("hitAudioSource", &EnemySounds::hitAudioSource)
        .Field("hitEffectPitchDistortion", &EnemySounds::hitEffectPitchDistortion)
        .Field("deathEffect", &EnemySounds::deathEffect)
        .Field("deathEffectPitch", &EnemySounds::deathEffectPitch)
        .Field("deathEffectPitchDistortion", &EnemySounds::deathEffectPitchDistortion)
        .Field("deathEffectSpatialBlend", &EnemySounds::deathEffectSpatialBlend)
        .Field("deathEffectVolume", &EnemySounds::deathEffectVolume)
        .Operation("PlayHitEffect", &EnemySounds::PlayHitEffect)
        .Operation("PlayDeathEffect", &EnemySounds::PlayDeathEffect);
}

void EnemySounds::OnStart() {
    if (const AudioSource* source = hitAudioSource.Get()) m_InitialHitEffectPitch = source->pitch;
}

void EnemySounds::PlayHitEffect() {
    AudioSource* source = hitAudioSource.Get();
    if (!source) return;
    // Starts from the stored pitch, not the current one, so the shifts don't add up over many
    // hits: with 1 and a distortion of 0.1, each hit lands between 0.9 and 1.1.
    source->pitch = m_InitialHitEffectPitch +
                    Engine::Get().GetRandom().Range(-hitEffectPitchDistortion, hitEffectPitchDistortion);
    // A source without a clip is an enemy without a hit sound; playing it would warn at every hit.
    if (source->clip) source->Play();
}

void EnemySounds::PlayDeathEffect() {
    // The values travel without names, so their order matters: pitch, spatial blend, volume.
    const std::array<float, 3> options{
        deathEffectPitch +
            Engine::Get().GetRandom().Range(-deathEffectPitchDistortion, deathEffectPitchDistortion),
        deathEffectSpatialBlend, deathEffectVolume};
    AudioFunctions::PlayClipAtPosition(deathEffect.Get(), GetTransform().Position(), kMixerGroup, options);
}

}  // namespace game
