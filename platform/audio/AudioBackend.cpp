/*
 * Sizes an interleaved buffer for the requested frames and has the attached mixer fill it; without
 * a mixer, or for zero or fewer frames, the result is an empty vector.
 */
#include "platform/audio/AudioBackend.h"

namespace engine {

std::vector<float> SilentAudioBackend::Render(int frames) {
    if (!m_mixer || frames <= 0) return {};
    std::vector<float> out(static_cast<std::size_t>(frames) * SoftwareMixer::kChannels);
    m_mixer->Render(out.data(), frames);
    return out;
}

std::vector<std::int16_t> SilentAudioBackend::RenderInt16(int frames) {
    if (!m_mixer || frames <= 0) return {};
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * SoftwareMixer::kChannels);
    m_mixer->RenderInt16(out.data(), frames);
    return out;
}

}  // namespace engine
