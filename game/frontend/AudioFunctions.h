#pragma once
// One-shot sounds: each call creates a temporary root object "TempAudio" with one audio source,
// plays a clip on it once and destroys the object when the clip's length (in scaled seconds, as
// all delayed destruction) has passed. The routed form sends the sound through a group of the
// published mixer, which the start hook of an AudioFunctions component publishes.
//
// A missing or empty clip creates nothing (a warning, null result). The routed form with no
// published mixer, or with no group matching the name, plays the sound unrouted (one warning).
#include <span>
#include <string_view>

#include "platform/audio/Audio.h"
#include "platform/core/Core.h"

namespace game {

class AudioFunctions : public engine::Component {
    ENGINE_COMPONENT(AudioFunctions, engine::Component)
public:
    engine::Ref<engine::AudioMixer> audioMixer;  // the game's mixer, published at start

    /// The mixer the routed form searches; set by the start hook that ran last and kept after
    /// that component is gone (empty once the mixer asset itself is gone).
    static engine::Ref<engine::AudioMixer> mixer;

    /// Creates "TempAudio" at the world origin with a new audio source and returns that source;
    /// nothing is played or scheduled.
    static engine::AudioSource* CreateAudioSource();
    /// Plays `clip` once at `position` (world), past every mixer group. Returns the new source,
    /// or null when there is no clip to play.
    static engine::AudioSource* PlayClipAtPosition(engine::AudioClip* clip, engine::Vec3 position);
    /// As above, routed to the first group of `mixer` matching `mixerGroup` (a name or a sub-path);
    /// `options` sets by position the pitch, the spatial blend and the volume (fewer elements set
    /// fewer settings; more than three are ignored).
    static engine::AudioSource* PlayClipAtPosition(engine::AudioClip* clip, engine::Vec3 position,
                                                   std::string_view mixerGroup,
                                                   std::span<const float> options);

    void OnStart() override;

    static void Describe(engine::TypeBuilder<AudioFunctions>& t);
};

}  // namespace game
