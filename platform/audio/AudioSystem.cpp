/*
 * Holds the registered sources and listeners and, on each Advance, turns them into the voice list
 * for the mixer. A source is first moved on to the current real time; the audible ones become
 * candidates with stereo gains, are sorted and fill the voices up to the limit, the rest being
 * marked virtual. The backend pulls sound from the mixer at its own pace, so Submit is where a
 * frame's result crosses over.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

namespace engine {

StereoGain SpatialGain(Vec3 source, Vec3 listener, Vec3 listenerRight, float spatialBlend, float minDistance,
                       float maxDistance) {
    const float blend = spatialBlend > 0 ? std::min(spatialBlend, 1.0f) : 0.0f;  // NaN counts as 0
    if (blend == 0) return {};
    const float minD = std::isfinite(minDistance) ? std::max(minDistance, 1e-3f) : 1.0f;
    const float maxD = maxDistance > minD ? maxDistance : minD;
    const Vec3 offset = source - listener;
    const float distance = offset.Length();
    // With a minimum of 1 and a maximum of 500, a source 4 m away gets 1 / 4 = 0.25, and one at
    // 1000 m is held at 1 / 500 = 0.002.
    const float attenuation = distance <= minD ? 1.0f : minD / std::min(distance, maxD);
    float pan = 0;
    if (distance > math::kNormalizeEpsilon)
        pan = math::Clamp(Vec3::Dot(offset / distance, listenerRight.Normalized()), -1.0f, 1.0f);
    const float left = attenuation * (pan > 0 ? 1 - pan : 1);
    const float right = attenuation * (pan < 0 ? 1 + pan : 1);
    // Attenuation 0.25 and pan 0.5 give left 0.125 and right 0.25; a blend of 0.5 then makes them
    // 0.5625 and 0.625.
    return {1 + (left - 1) * blend, 1 + (right - 1) * blend};
}

float AudioSystem::EffectivePitch(float pitch) {
    return pitch > 0 ? std::min(pitch, kMaxPitch) : 0.0f;  // NaN counts as 0
}

AudioSystem::AudioSystem(Engine& engine)
    : m_engine(engine), m_backend(std::make_unique<SilentAudioBackend>()) {
    m_backend->Attach(m_mixer);
}

AudioSystem::~AudioSystem() { m_backend->Detach(); }

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
    // Detached first, because the mixer's rate may change only while no thread renders; the new
    // backend is attached once the rate is set.
    m_backend->Detach();
    m_backend = backend ? std::move(backend) : std::make_unique<SilentAudioBackend>();
    m_mixer.SetSampleRate(m_backend->SampleRate());
    m_backend->Attach(m_mixer);
}

void AudioSystem::Register(AudioSource& source) {
    Unregister(source);
    m_sources.emplace_back(&source);
}

void AudioSystem::Unregister(AudioSource& source) {
    std::erase_if(m_sources, [&](const Ref<AudioSource>& r) { return r.Get() == &source; });
}

void AudioSystem::Register(AudioListener& listener) {
    Unregister(listener);
    m_listeners.emplace_back(&listener);
}

void AudioSystem::Unregister(AudioListener& listener) {
    std::erase_if(m_listeners, [&](const Ref<AudioListener>& r) { return r.Get() == &listener; });
}

AudioListener* AudioSystem::ActiveListener() const {
    for (auto it = m_listeners.rbegin(); it != m_listeners.rend(); ++it)
        if (AudioListener* l = it->Get(); l && l->IsActiveAndEnabled()) return l;
    return nullptr;
}

void AudioSystem::Advance() {
    const double now = m_engine.GetTime().PreciseRealSinceStart();
    std::erase_if(m_sources, [](const Ref<AudioSource>& r) { return !r; });
    std::erase_if(m_listeners, [](const Ref<AudioListener>& r) { return !r; });

    const AudioListener* listener = ActiveListener();
    Vec3 listenerPosition, listenerRight = Vec3::Right();
    if (listener) {
        listenerPosition = listener->GetTransform().Position();
        listenerRight = listener->GetTransform().Right();
    }

    m_candidates.clear();
    for (std::size_t i = 0; i < m_sources.size(); ++i) {
        AudioSource* s = m_sources[i].Get();
        // Comes before the skips, so time also runs on for sources that end up silent or virtual,
        // and a clip that ends here is left out below.
        s->AdvanceTo(now);
        s->m_virtual = false;
        if (!s->m_playing || s->m_delay > 0 || EffectivePitch(s->pitch) == 0) continue;
        StereoGain gain;
        if (listener)
            gain = SpatialGain(s->GetTransform().Position(), listenerPosition, listenerRight, s->spatialBlend,
                               s->minDistance, s->maxDistance);
        float level = s->volume > 0 ? std::min(s->volume, 1.0f) : 0.0f;
        if (const AudioMixerGroup* group = s->outputGroup.Get()) level *= group->EffectiveGain();
        gain.left *= level;
        gain.right *= level;
        if (!(gain.left > 0) && !(gain.right > 0)) continue;  // silent: needs no voice
        m_candidates.push_back({s, gain, i});
    }

    // Voices go to the highest priority (lowest number), then the loudest, then the oldest.
    std::sort(m_candidates.begin(), m_candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.source->priority != b.source->priority) return a.source->priority < b.source->priority;
        const float la = std::max(a.gain.left, a.gain.right), lb = std::max(b.gain.left, b.gain.right);
        if (la != lb) return la > lb;
        // std::sort is not stable, so equally ranked sources need this to keep their order from
        // frame to frame instead of trading voices.
        return a.order < b.order;
    });

    m_voices.clear();
    for (std::size_t k = 0; k < m_candidates.size(); ++k) {
        AudioSource& s = *m_candidates[k].source;
        if (static_cast<int>(k) >= m_maxVoices) {
            s.m_virtual = true;
            continue;
        }
        const AudioClip& clip = *s.clip;
        MixVoice v;
        // Instance id in the high half, play count in the low: instance 5 with count 2 gives
        // 0x0000000500000002. A changed count makes a new id, so the mixer starts a new voice
        // instead of carrying on the old cursor.
        v.id =
            (static_cast<std::uint64_t>(static_cast<std::uint32_t>(s.GetInstanceId())) << 32) | s.m_playCount;
        v.data = clip.Data();
        // Seconds to clip frames: 0.5 s of a 44100 Hz clip is frame 22050.
        v.position = s.m_position * clip.Frequency();
        v.pitch = EffectivePitch(s.pitch);
        v.gainLeft = m_candidates[k].gain.left;
        v.gainRight = m_candidates[k].gain.right;
        v.loop = s.loop;
        m_voices.push_back(std::move(v));
    }
    m_voiceCount = static_cast<int>(m_voices.size());
    m_mixer.Submit(m_voices);  // m_voices now holds an older list, reused next frame
}

}  // namespace engine
