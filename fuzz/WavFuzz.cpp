// libFuzzer target: any bytes as a WAV file give a clip or an error, never a crash.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/audio/AudioClip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::WavLoadResult r = engine::LoadWav(std::span<const std::uint8_t>(data, size), "fuzz");
    if (r && r.clip) (void)r.clip->Length();
    return 0;
}
