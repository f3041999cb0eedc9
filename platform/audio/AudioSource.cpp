/*
 * Keeps the playback state of a source: whether it plays, the delay left, and the position in the
 * clip in seconds. Play and PlayDelayed both start through StartPlayback, which records the time;
 * AdvanceTo then moves the position by the time passed since the last call, scaled by pitch.
 * Sources and listeners register with the audio system when enabled and unregister when disabled,
 * and disabling a source also stops it.
 */
#include "platform/audio/AudioSource.h"

#include <cmath>

#include "platform/audio/AudioSystem.h"

namespace engine {

ENGINE_DEFINE_TYPE(AudioSource)
ENGINE_DEFINE_TYPE(AudioListener)

namespace {
double RealNow(const Component& c) {
    return c.Owner().GetWorld().GetEngine().GetTime().PreciseRealSinceStart();
}
}  // namespace

void AudioSource::Describe(TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip)
        .Field("outputGroup", &AudioSource::outputGroup)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("spatialBlend", &AudioSource::spatialBlend)
        .Field("priority", &AudioSource::priority)
        .Field("minDistance", &AudioSource::minDistance)
        .Field("maxDistance", &AudioSource::maxDistance)
        .Field("playOnEnable", &AudioSource::playOnEnable)
        .Operation("Play", &AudioSource::Play)
        .Operation("PlayDelayed", &AudioSource::PlayDelayed)
        .Operation("Stop", &AudioSource::Stop);
}

void AudioSource::Play() { StartPlayback(0); }

void AudioSource::PlayDelayed(float seconds) { StartPlayback(seconds > 0 ? seconds : 0); }  // NaN counts as 0

void AudioSource::StartPlayback(double delay) {
    if (!IsActiveAndEnabled()) {
        log::Warning("AudioSource on '" + GetName() + "' is switched off and cannot play");
        return;
    }
    if (!clip) {
        log::Warning("AudioSource on '" + GetName() + "' has no clip to play");
        return;
    }
    // Starting again while playing restarts from the beginning, since position, delay and clock
    // are all reset.
    m_playing = true;
    m_virtual = false;
    m_delay = delay;
    m_position = 0;
    // The first AdvanceTo measures from here, so its argument must come from the same clock.
    m_clock = RealNow(*this);
    ++m_playCount;  // a new playback: the mixer starts a fresh voice
}

void AudioSource::Stop() {
    m_playing = false;
    m_virtual = false;
    m_delay = 0;
    m_position = 0;
}

void AudioSource::AdvanceTo(double now) {
    if (!m_playing) return;
    double elapsed = now - m_clock;
    m_clock = now;
    // Time that stands still or runs back moves nothing, but m_clock has already taken the new
    // value.
    if (!(elapsed > 0)) return;
    if (m_delay > 0) {
        if (elapsed < m_delay) {
            m_delay -= elapsed;
            return;
        }
        // With 0.25 s of delay left and 0.4 s elapsed, 0.15 s counts as playback.
        elapsed -= m_delay;  // the rest of the frame already plays
        m_delay = 0;
    }
    const AudioClip* c = clip.Get();
    const double length = c ? c->Length() : 0;
    if (length <= 0) {  // the clip went away or is empty: nothing left to play
        Stop();
        return;
    }
    m_position += elapsed * AudioSystem::EffectivePitch(pitch);
    if (m_position >= length) {
        if (loop) {
            // Keeps the overshoot: at a length of 2 s, position 4.5 becomes 0.5, so loops do not
            // drift.
            m_position = std::fmod(m_position, length);
        } else {
            Stop();
        }
    }
}

void AudioSource::OnEnable() {
    Owner().GetWorld().GetEngine().Module<AudioSystem>().Register(*this);
    // Testing the clip here avoids the warning that StartPlayback logs without one.
    if (playOnEnable && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
    // At engine shutdown the module may be gone already; it holds weak references anyway.
    if (auto* system = Owner().GetWorld().GetEngine().FindModule<AudioSystem>()) system->Unregister(*this);
}

void AudioListener::OnEnable() { Owner().GetWorld().GetEngine().Module<AudioSystem>().Register(*this); }

void AudioListener::OnDisable() {
    if (auto* system = Owner().GetWorld().GetEngine().FindModule<AudioSystem>()) system->Unregister(*this);
}

}  // namespace engine
