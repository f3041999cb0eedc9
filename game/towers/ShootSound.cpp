/*
 * Plays one shot from the referenced audio source, varying its pitch around the value that OnStart
 * recorded.
 */
#include "game/towers/ShootSound.h"

namespace game {

ENGINE_DEFINE_TYPE(ShootSound)

void ShootSound::Describe(engine::TypeBuilder<ShootSound>& t) {
    t.Field("audioSource", &ShootSound::audioSource)
        .Field("pitchDistort", &ShootSound::pitchDistort)
        .Field("pitchDistortion", &ShootSound::pitchDistortion);
}

void ShootSound::OnStart() {
    if (engine::AudioSource* source = audioSource.Get()) m_initialPitch = source->pitch;
}

void ShootSound::ShootOnce() {
    engine::AudioSource* source = audioSource.Get();
    if (!source) return;
    // Offsets are added to the recorded pitch, not the current one, so they do not build up from
    // shot to shot. A pitch of 1 with a distortion of 0.1 stays between 0.9 and 1.1.
    if (pitchDistort)
        source->pitch = m_initialPitch +
                        Owner().GetWorld().GetEngine().GetRandom().Range(-pitchDistortion, pitchDistortion);
    source->loop = false;
    source->Play();
}

}  // namespace game
