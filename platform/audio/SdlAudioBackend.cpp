#include "platform/audio/SdlAudioBackend.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/core/Log.h"

namespace engine {
namespace {

bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

/// Whether a sound server or card could be there. Without either, trying them only fills the
/// terminal with the sound libraries' own complaints before the dummy driver is taken anyway.
bool MaySound() {
    std::error_code ec;
    if (std::filesystem::exists("/dev/snd", ec) || EnvSet("PULSE_SERVER")) return true;
    const char* run = std::getenv("XDG_RUNTIME_DIR");
    return run && *run &&
           (std::filesystem::exists(std::filesystem::path(run) / "pulse" / "native", ec) ||
            std::filesystem::exists(std::filesystem::path(run) / "pipewire-0", ec));
}

/// Starts SDL audio on `driver` (null: SDL's choice) and opens the default device.
SDL_AudioDeviceID OpenOn(const char* driver, void* self, SDL_AudioCallback callback, SDL_AudioSpec& have,
                         std::string& error) {
    if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // The dummy retry overrides a driver named in the environment that just failed.
    if (driver)
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    else
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("SDL audio: ") + SDL_GetError();
        return 0;
    }
    SDL_AudioSpec want{};
    want.freq = SoftwareMixer::kDefaultSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = SoftwareMixer::kChannels;
    want.samples = 1024;
    want.callback = callback;
    want.userdata = self;
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(
        nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (id == 0) {
        error = std::string("SDL audio device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    return id;
}

}  // namespace

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(std::string& error) {
    std::unique_ptr<SdlAudioBackend> b(new SdlAudioBackend());
    SDL_AudioSpec have{};
    const bool named = EnvSet("SDL_AUDIODRIVER");
    const bool ci = EnvSet("CI") && !named;
    const bool tryDevice = !ci && (named || MaySound());
    std::string firstError = "no sound card or sound server found";
    SDL_AudioDeviceID id =
        tryDevice ? OpenOn(nullptr, b.get(), &SdlAudioBackend::Callback, have, firstError) : 0;
    if (id == 0) {
        if (!ci) log::Info("No sound device (" + firstError + "); playing to the dummy audio driver");
        id = OpenOn("dummy", b.get(), &SdlAudioBackend::Callback, have, error);
        if (id == 0) return nullptr;
    }
    b->m_device = id;
    b->m_sampleRate = have.freq > 0 ? have.freq : SoftwareMixer::kDefaultSampleRate;
    // SDL converts any other format from the one it was asked for; only these two come here.
    b->m_format = have.format == AUDIO_S16SYS ? SampleFormat::Int16 : SampleFormat::Float32;
    const char* driver = SDL_GetCurrentAudioDriver();
    b->m_driver = driver ? driver : "?";
    return b;
}

SdlAudioBackend::~SdlAudioBackend() {
    if (m_device) {
        SDL_CloseAudioDevice(m_device);  // waits for the callback to finish
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudioBackend::Attach(SoftwareMixer& mixer) {
    m_mixer.store(&mixer);
    SDL_PauseAudioDevice(m_device, 0);
}

void SdlAudioBackend::Detach() {
    SDL_PauseAudioDevice(m_device, 1);
    // Holding the device lock means no callback runs; after it, none will see the mixer.
    SDL_LockAudioDevice(m_device);
    m_mixer.store(nullptr);
    SDL_UnlockAudioDevice(m_device);
}

void SdlAudioBackend::Callback(void* self, std::uint8_t* stream, int bytes) {
    auto* b = static_cast<SdlAudioBackend*>(self);
    FillBlock(b->m_mixer.load(), b->m_format, stream, bytes);
    b->m_blocks.fetch_add(1, std::memory_order_relaxed);
}

void SdlAudioBackend::FillBlock(SoftwareMixer* mixer, SampleFormat format, std::uint8_t* stream, int bytes) {
    if (bytes <= 0) return;
    const int sampleBytes = format == SampleFormat::Int16 ? 2 : 4;
    const int frames = bytes / (sampleBytes * SoftwareMixer::kChannels);
    std::memset(stream, 0, static_cast<std::size_t>(bytes));
    if (!mixer || frames <= 0) return;
    // SDL's buffer carries no alignment promise for floats; render aside when it is off.
    if (format == SampleFormat::Int16) {
        if (reinterpret_cast<std::uintptr_t>(stream) % alignof(std::int16_t) == 0) {
            mixer->RenderInt16(reinterpret_cast<std::int16_t*>(stream), frames);
        } else {
            std::vector<std::int16_t> tmp(static_cast<std::size_t>(frames) * SoftwareMixer::kChannels);
            mixer->RenderInt16(tmp.data(), frames);
            std::memcpy(stream, tmp.data(), tmp.size() * sizeof(std::int16_t));
        }
    } else if (reinterpret_cast<std::uintptr_t>(stream) % alignof(float) == 0) {
        mixer->Render(reinterpret_cast<float*>(stream), frames);
    } else {
        std::vector<float> tmp(static_cast<std::size_t>(frames) * SoftwareMixer::kChannels);
        mixer->Render(tmp.data(), frames);
        std::memcpy(stream, tmp.data(), tmp.size() * sizeof(float));
    }
}

}  // namespace engine
