#pragma once
// Audio clips: decoded sample data as a data asset, and the WAV reader that makes them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Core.h"

namespace engine {

/// Immutable decoded samples. Shared with the mixer's render thread, which keeps a buffer alive
/// while it plays, so a clip may be changed or destroyed on the main thread at any time.
struct AudioClipData {
    int frequency = 0;           // frames per second
    int channels = 0;            // 1 (mono) or 2 (stereo, interleaved left, right)
    std::size_t frames = 0;      // samples per channel
    std::vector<float> samples;  // frames * channels values in [-1, 1]
};

class AudioClip : public DataAsset {
    ENGINE_ASSET(AudioClip, DataAsset)
public:
    AudioClip() = default;

    /// A clip over interleaved float samples. Null when `frequency` is not in (0, 384000] or
    /// `channels` is not 1 or 2; a trailing partial frame is dropped.
    static std::unique_ptr<AudioClip> Create(std::string name, int frequency, int channels,
                                             std::vector<float> samples);

    /// Replaces the samples (same rules as Create); false and nothing changed when invalid.
    bool SetData(int frequency, int channels, std::vector<float> samples);

    /// Length in seconds (frames / frequency); 0 for an empty clip.
    float Length() const;
    int Frequency() const { return m_data ? m_data->frequency : 0; }
    int Channels() const { return m_data ? m_data->channels : 0; }
    std::size_t Frames() const { return m_data ? m_data->frames : 0; }
    /// Interleaved samples in [-1, 1]; empty for a clip without data.
    std::span<const float> Samples() const;
    /// The shared sample buffer (null for a clip without data); the mixer holds on to it.
    std::shared_ptr<const AudioClipData> Data() const { return m_data; }

private:
    std::shared_ptr<const AudioClipData> m_data;
};

/// The outcome of reading a WAV file: a clip, or the reason there is none.
struct WavLoadResult {
    std::unique_ptr<AudioClip> clip;
    std::string error;  // empty on success
    explicit operator bool() const { return clip != nullptr; }
};

/// Reads a RIFF/WAVE image: PCM with 8, 16, 24 or 32 bits, or IEEE float with 32 or 64 bits,
/// mono or stereo, at any rate up to 384 kHz. A broken image gives an error saying what is
/// wrong; nothing is thrown.
WavLoadResult LoadWav(std::span<const std::uint8_t> bytes, std::string clipName);
/// Reads a WAV file; the clip is named after the file without folder and extension, and errors
/// start with the path.
WavLoadResult LoadWavFile(const std::string& path);

}  // namespace engine
