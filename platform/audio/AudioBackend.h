#pragma once
// Where the mixed sound goes. The device backend (with the window) pulls samples from the mixer
// on its own callback thread; the silent backend plays nothing and lets tests pull samples.
#include <cstdint>
#include <vector>

#include "platform/audio/SoftwareMixer.h"

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    /// Output frames per second the mixer renders for this backend (always stereo).
    virtual int SampleRate() const { return SoftwareMixer::kDefaultSampleRate; }
    /// Main thread, when the audio system takes the backend. From then until Detach returns the
    /// backend may call mixer.Render or mixer.RenderInt16 from one thread of its own.
    virtual void Attach(SoftwareMixer& mixer) = 0;
    /// Main thread, before the backend is replaced or the audio system goes: stop rendering
    /// (and wait for a callback in flight) before returning.
    virtual void Detach() = 0;
};

/// Plays nothing. Tests pull rendered frames from it on the main thread.
class SilentAudioBackend : public AudioBackend {
public:
    void Attach(SoftwareMixer& mixer) override { m_mixer = &mixer; }
    void Detach() override { m_mixer = nullptr; }

    /// Renders `frames` interleaved stereo frames (empty when detached).
    std::vector<float> Render(int frames);
    std::vector<std::int16_t> RenderInt16(int frames);

private:
    SoftwareMixer* m_mixer = nullptr;
};

}  // namespace engine
