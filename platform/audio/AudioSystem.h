#pragma once
// The audio system of one engine: the module that advances every source in step 8 of the frame
// (after tweens and animation, so their volume changes of the frame are heard), picks the voices
// that are heard and hands them to the software mixer, which the backend renders from.
#include <memory>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoftwareMixer.h"
#include "platform/core/Core.h"

namespace engine {

struct StereoGain {
    float left = 1, right = 1;
};

/// Gains of a sound at `source` heard by a listener at `listener` whose right axis is
/// `listenerRight`. Positioned part: logarithmic rolloff, minDistance / distance between the
/// minimum and maximum distance (held beyond the maximum), panned by the direction's component
/// along the right axis (full on the near side, 1 - |pan| on the far one). Flat part: 1 and 1.
/// `spatialBlend` in [0, 1] blends from flat to positioned.
StereoGain SpatialGain(Vec3 source, Vec3 listener, Vec3 listenerRight, float spatialBlend, float minDistance,
                       float maxDistance);

class AudioSystem : public EngineModule {
public:
    static constexpr int kDefaultMaxVoices = 32;
    static constexpr float kMaxPitch = 16;

    /// The rate a source plays at for its `pitch` field: clamped to [0, kMaxPitch], NaN as 0.
    static float EffectivePitch(float pitch);

    explicit AudioSystem(Engine& engine);
    ~AudioSystem() override;

    int Order() const override { return 1000; }
    void Advance() override;

    /// Main thread: replaces the backend (the old one is detached first); null restores a
    /// silent one. The mixer is set to the backend's sample rate.
    void SetBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& Backend() { return *m_backend; }
    SoftwareMixer& Mixer() { return m_mixer; }

    /// How many sources are mixed at once; the rest play on silently (virtual). At least 1.
    void SetMaxVoices(int count) { m_maxVoices = count < 1 ? 1 : count; }
    int MaxVoices() const { return m_maxVoices; }
    /// Voices handed to the mixer by the last Advance.
    int VoiceCount() const { return m_voiceCount; }

    /// The listener sources are heard from (null: none, sources heard flat).
    AudioListener* ActiveListener() const;

    // Called by the components' enable and disable hooks.
    void Register(AudioSource& source);
    void Unregister(AudioSource& source);
    void Register(AudioListener& listener);
    void Unregister(AudioListener& listener);

private:
    struct Candidate {
        AudioSource* source;
        StereoGain gain;
        std::size_t order;
    };

    Engine& m_engine;
    SoftwareMixer m_mixer;
    std::unique_ptr<AudioBackend> m_backend;
    std::vector<Ref<AudioSource>> m_sources;      // in order of switching on
    std::vector<Ref<AudioListener>> m_listeners;  // the last one is used
    std::vector<Candidate> m_candidates;
    std::vector<MixVoice> m_voices;
    int m_maxVoices = kDefaultMaxVoices;
    int m_voiceCount = 0;
};

}  // namespace engine
