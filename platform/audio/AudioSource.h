#pragma once
// Audio sources: a component that plays one clip at its object's position.
//
// Playback runs on real (unscaled) time times the pitch and is advanced by the audio system in
// step 8 of the frame, so hooks read the state of the end of the previous frame: a clip that
// runs out during frame N still reads as playing in frame N's hooks and stops in its step 8.
// A source that is switched off, or whose object goes inactive, stops (its pending delayed
// play too); switched on again it plays from the start only when `playOnEnable` is set.
#include <cstdint>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Core.h"

namespace engine {

class AudioSystem;

class AudioSource : public Component {
    ENGINE_COMPONENT(AudioSource, Component)
public:
    static constexpr int kDefaultPriority = 128;

    Ref<AudioClip> clip;
    Ref<AudioMixerGroup> outputGroup;  // empty: straight to the output, past every mixer group
    float volume = 1;                  // linear, [0, 1]
    float pitch = 1;                   // playback rate; values below 0 count as 0 (held)
    bool loop = false;
    float spatialBlend = 0;           // 0 = flat (no attenuation, centred), 1 = fully positioned
    int priority = kDefaultPriority;  // 0 is the highest, 256 the lowest
    float minDistance = 1;            // metres within which a positioned sound is at full level
    float maxDistance = 500;          // metres beyond which it gets no quieter
    bool playOnEnable = false;        // plays from the start each time the source is switched on

    /// Plays the clip from its start (restarting it when playing). Ignored with a warning when the
    /// source is switched off or has no clip.
    void Play();
    /// As Play, after `seconds` of real time (negative counts as 0). IsPlaying is true during
    /// the wait.
    void PlayDelayed(float seconds);
    /// Stops playback and any pending delayed play.
    void Stop();

    /// From Play or PlayDelayed until Stop, switching off, or the end of a clip that does not loop.
    bool IsPlaying() const { return m_playing; }
    /// Playing, but left without a voice by the voice limit: silent while its time runs on.
    bool IsVirtual() const { return m_playing && m_virtual; }
    /// Seconds into the clip (0 while a delayed play waits).
    float PlaybackTime() const { return static_cast<float>(m_position); }

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<AudioSource>& t);

private:
    friend class AudioSystem;
    void StartPlayback(double delay);
    /// Moves playback on to real time `now` (seconds since the engine started).
    void AdvanceTo(double now);

    bool m_playing = false;
    bool m_virtual = false;
    double m_delay = 0;     // real seconds until a delayed play starts
    double m_position = 0;  // clip seconds
    double m_clock = 0;     // real time playback was last advanced to
    std::uint32_t m_playCount = 0;
};

/// Where sources are heard from: the window puts one on the main camera. The most recently
/// switched-on listener is used; with none, every source is heard at full level, centred.
class AudioListener : public Component {
    ENGINE_COMPONENT(AudioListener, Component)
public:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
