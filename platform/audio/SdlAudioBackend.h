#pragma once
// The device backend: an SDL audio device that pulls stereo blocks from the software mixer on
// SDL's audio thread.
//
// Opening never fails the game: with no sound card (or no sound server) the device is opened
// on SDL's dummy driver, which consumes blocks at the device's pace and plays nothing. Under
// CI (the CI variable set) the dummy driver is used from the start. A driver named in
// SDL_AUDIODRIVER is respected.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/AudioBackend.h"

namespace engine {

enum class SampleFormat { Float32, Int16 };

class SdlAudioBackend final : public AudioBackend {
public:
    /// Opens the output device (48 kHz stereo asked; SDL may give another rate or 16-bit
    /// samples). Null, with the reason in `error`, only when even the dummy driver fails.
    static std::unique_ptr<SdlAudioBackend> Open(std::string& error);
    ~SdlAudioBackend() override;

    int SampleRate() const override { return m_sampleRate; }
    /// Starts the device; from now on SDL's audio thread calls the mixer.
    void Attach(SoftwareMixer& mixer) override;
    /// Pauses the device and waits for a callback in flight before returning.
    void Detach() override;

    /// The SDL driver in use ("pulseaudio", "alsa", "dummy", ...).
    const std::string& DriverName() const { return m_driver; }
    SampleFormat Format() const { return m_format; }
    /// Blocks handed to the device so far (read from any thread).
    std::uint64_t BlocksRendered() const { return m_blocks.load(std::memory_order_relaxed); }

    /// Fills one device block of `bytes` bytes from `mixer` (silence when it is null). The audio
    /// thread calls it; tests call it directly.
    static void FillBlock(SoftwareMixer* mixer, SampleFormat format, std::uint8_t* stream, int bytes);

private:
    SdlAudioBackend() = default;
    static void Callback(void* self, std::uint8_t* stream, int bytes);

    std::uint32_t m_device = 0;
    int m_sampleRate = SoftwareMixer::kDefaultSampleRate;
    SampleFormat m_format = SampleFormat::Float32;
    std::string m_driver;
    std::atomic<SoftwareMixer*> m_mixer{nullptr};
    std::atomic<std::uint64_t> m_blocks{0};
};

}  // namespace engine
