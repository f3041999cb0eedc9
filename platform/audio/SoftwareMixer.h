#pragma once
// The software mixer: turns the voices of the last frame into interleaved stereo samples.
//
// Threads. The main thread hands a new voice list over with Submit once per frame; one other
// thread (the device's callback, or a test on the main thread) pulls samples with Render. The
// only shared state is the pending voice list, guarded by a mutex that either side holds just
// long enough to swap two vectors; everything else belongs to the rendering thread.
//
// Continuity. A voice keeps its own play cursor between submits, so rendering never jumps when
// frames and device blocks do not line up. The cursor is taken from the frame's position only
// when a voice is new (a new play, another clip, or back from virtual). Gain changes, and
// voices that are gone, are ramped over one render block so that nothing clicks.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace engine {

/// One voice as the main thread saw it at the end of a frame.
struct MixVoice {
    std::uint64_t id = 0;                       // same id across frames = same playback
    std::shared_ptr<const AudioClipData> data;  // the clip's samples
    double position = 0;                        // clip frames from the start, at this frame
    float pitch = 1;                            // playback rate; > 0
    float gainLeft = 1, gainRight = 1;          // linear, all volumes and spatial terms applied
    bool loop = false;
};

class SoftwareMixer {
public:
    static constexpr int kDefaultSampleRate = 48000;
    static constexpr int kChannels = 2;

    explicit SoftwareMixer(int sampleRate = kDefaultSampleRate);

    /// Output frames per second. Set it only while no thread renders (the audio system does so
    /// when it changes backends).
    int SampleRate() const { return m_sampleRate; }
    void SetSampleRate(int sampleRate);

    /// Main thread: replaces the voices to render from the next Render on. `voices` receives an
    /// older list (to reuse its storage).
    void Submit(std::vector<MixVoice>& voices);

    /// Render thread: writes `frames` interleaved stereo frames (2 * frames floats, clamped to
    /// [-1, 1]) to `out`.
    void Render(float* out, int frames);
    /// Render thread: as Render, as signed 16-bit samples.
    void RenderInt16(std::int16_t* out, int frames);

    /// Render thread: voices mixed by the last Render (voices fading out included).
    int ActiveVoiceCount() const { return static_cast<int>(m_voices.size()); }

private:
    struct Voice {
        std::uint64_t id = 0;
        std::shared_ptr<const AudioClipData> data;
        std::uint64_t cursor = 0;  // clip frames, 32.32 fixed point
        std::uint64_t step = 0;    // clip frames per output frame, 32.32 fixed point
        float gainLeft = 0, gainRight = 0;
        float targetLeft = 0, targetRight = 0;
        bool loop = false;
        bool released = false;  // no longer submitted: fading out over this block, then gone
        bool finished = false;  // reached the end of a clip that does not loop
    };

    void TakeSubmitted();
    std::uint64_t StepFor(const MixVoice& v) const;
    void MixVoiceInto(Voice& v, float* out, int frames);

    int m_sampleRate;
    std::mutex m_mutex;
    std::vector<MixVoice> m_pending;  // guarded by m_mutex
    bool m_hasPending = false;        // guarded by m_mutex

    // Render thread only.
    std::vector<MixVoice> m_incoming;
    std::vector<Voice> m_voices;
    std::vector<Voice> m_nextVoices;
    std::vector<char> m_taken;
    std::vector<float> m_scratch;
};

}  // namespace engine
