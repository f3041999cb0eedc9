#pragma once
// Plays a tower's shot sound, optionally at a random pitch around the source's own. It sits on
// the tower's object beside the audio source it plays.
#include "platform/audio/AudioSource.h"
#include "platform/core/Core.h"

namespace game {

class ShootSound : public engine::Component {
    ENGINE_COMPONENT(ShootSound, engine::Component)
public:
    engine::Ref<engine::AudioSource> audioSource;  // plays the shot clip
    bool pitchDistort = false;                     // a random pitch for every shot
    float pitchDistortion = 0;                     // largest deviation up or down, 0..1

    void OnStart() override;
    /// Plays the clip once from its start (looping off), at a random pitch with `pitchDistort`.
    /// Called by the turret for every shot.
    void ShootOnce();

    static void Describe(engine::TypeBuilder<ShootSound>& t);

private:
    float m_initialPitch = 0;  // the source's pitch when this component started
};

}  // namespace game
