/*
 * Turns WAV bytes into clips of interleaved float samples. LoadWavFile reads the whole file and
 * passes it to LoadWav, which walks the chunks, checks the format, decodes each sample with
 * DecodeSample and hands the result to AudioClip::Create. Create and SetData share one format
 * check, so a clip holds either no data or a buffer with a valid rate and channel count. SetData
 * swaps in a new buffer instead of editing the shared one. Loading failures travel back as a
 * result with a null clip and a reason.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

namespace engine {

ENGINE_DEFINE_TYPE(AudioClip)

namespace {

constexpr int kMaxFrequency = 384000;

bool ValidFormat(int frequency, int channels) {
    return frequency > 0 && frequency <= kMaxFrequency && (channels == 1 || channels == 2);
}

std::uint16_t ReadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened to unsigned before the shift: a top byte of 0x80 or more would not fit a
// signed int when shifted by 24.
std::uint32_t ReadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

enum class SampleKind { Pcm, Float };

struct WavFormat {
    SampleKind kind = SampleKind::Pcm;
    int channels = 0;
    int frequency = 0;
    int bits = 0;
    int blockAlign = 0;
};

// Expects a format that LoadWav has accepted: the float branch takes 32 bits or else reads 8
// bytes, and the PCM default means 32 bits. Non-finite floats become silence.
float DecodeSample(const std::uint8_t* p, const WavFormat& f) {
    if (f.kind == SampleKind::Float) {
        if (f.bits == 32) {
            std::uint32_t u = ReadU32(p);
            float v;
            std::memcpy(&v, &u, sizeof v);
            return std::isfinite(v) ? v : 0.0f;
        }
        std::uint64_t u =
            static_cast<std::uint64_t>(ReadU32(p)) | (static_cast<std::uint64_t>(ReadU32(p + 4)) << 32);
        double v;
        std::memcpy(&v, &u, sizeof v);
        return std::isfinite(v) ? static_cast<float>(v) : 0.0f;
    }
    switch (f.bits) {
        // Centred on 128: 0 gives -1, 128 gives 0 and 255 gives about 0.992.
        case 8: return (static_cast<int>(p[0]) - 128) / 128.0f;  // 8-bit PCM is unsigned
        case 16: return static_cast<std::int16_t>(ReadU16(p)) / 32768.0f;
        case 24: {
            std::uint32_t u = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                              (static_cast<std::uint32_t>(p[2]) << 16);
            // For the bytes 00 00 80, u is 0x800000, the left shift gives 0x80000000 and the right
            // shift brings back -8388608, which decodes to -1.
            std::int32_t s = static_cast<std::int32_t>(u << 8) >> 8;  // sign-extends the 24 bits
            return static_cast<float>(s) / 8388608.0f;
        }
        default: return static_cast<float>(static_cast<std::int32_t>(ReadU32(p)) / 2147483648.0);
    }
}

WavLoadResult Fail(std::string reason) { return {nullptr, std::move(reason)}; }

}  // namespace

std::unique_ptr<AudioClip> AudioClip::Create(std::string name, int frequency, int channels,
                                             std::vector<float> samples) {
    auto clip = std::make_unique<AudioClip>();
    clip->SetName(std::move(name));
    if (!clip->SetData(frequency, channels, std::move(samples))) return nullptr;
    return clip;
}

bool AudioClip::SetData(int frequency, int channels, std::vector<float> samples) {
    // Checked before anything is touched, which keeps the old data on failure and guards the
    // division by channels below.
    if (!ValidFormat(frequency, channels)) return false;
    auto data = std::make_shared<AudioClipData>();
    data->frequency = frequency;
    data->channels = channels;
    data->frames = samples.size() / static_cast<std::size_t>(channels);
    // Five stereo samples make 2 frames, so the fifth is cut and the size matches frames *
    // channels.
    samples.resize(data->frames * static_cast<std::size_t>(channels));
    data->samples = std::move(samples);
    m_data = std::move(data);  // a new buffer: voices still playing the old one keep it alive
    return true;
}

float AudioClip::Length() const {
    if (!m_data || m_data->frequency <= 0) return 0;
    return static_cast<float>(static_cast<double>(m_data->frames) / m_data->frequency);
}

std::span<const float> AudioClip::Samples() const {
    if (!m_data) return {};
    return m_data->samples;
}

WavLoadResult LoadWav(std::span<const std::uint8_t> bytes, std::string clipName) {
    const std::uint8_t* b = bytes.data();
    const std::size_t size = bytes.size();
    // The size test comes first so that the comparisons never read past a short image.
    if (size < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0)
        return Fail("not a WAV file (no RIFF/WAVE header)");

    // The RIFF size may be wrong in files written by streaming tools; the chunks decide.
    std::optional<WavFormat> format;
    const std::uint8_t* data = nullptr;
    std::size_t dataSize = 0;
    std::size_t pos = 12;
    // A tail shorter than a chunk header ends the walk; the checks after the loop then report what
    // is missing.
    while (pos + 8 <= size) {
        const std::uint8_t* chunk = b + pos;
        std::size_t chunkSize = ReadU32(chunk + 4);
        std::size_t bodyStart = pos + 8;
        std::size_t available = size - bodyStart;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (chunkSize < 16 || available < 16) return Fail("truncated 'fmt ' chunk");
            if (chunkSize > available) return Fail("truncated 'fmt ' chunk");
            const std::uint8_t* f = b + bodyStart;
            WavFormat wf;
            std::uint16_t tag = ReadU16(f);
            wf.channels = ReadU16(f + 2);
            // Capped so that a rate above the int range cannot turn negative; the range check
            // below still rejects it with a message.
            wf.frequency = static_cast<int>(std::min<std::uint32_t>(ReadU32(f + 4), 0x7fffffff));
            wf.blockAlign = ReadU16(f + 12);
            wf.bits = ReadU16(f + 14);
            if (tag == 0xFFFE) {  // extensible: the real format is the first two bytes of the sub-format
                // The sub-format field occupies bytes 24 to 39 of the body, so the body must be at
                // least 40 bytes.
                if (chunkSize < 40) return Fail("truncated extensible 'fmt ' chunk");
                tag = ReadU16(f + 24);
            }
            if (tag == 1) {
                wf.kind = SampleKind::Pcm;
                if (wf.bits != 8 && wf.bits != 16 && wf.bits != 24 && wf.bits != 32)
                    return Fail("unsupported PCM sample size of " + std::to_string(wf.bits) + " bits");
            } else if (tag == 3) {
                wf.kind = SampleKind::Float;
                if (wf.bits != 32 && wf.bits != 64)
                    return Fail("unsupported float sample size of " + std::to_string(wf.bits) + " bits");
            } else {
                return Fail("unsupported sample encoding " + std::to_string(tag) +
                            " (PCM or float expected)");
            }
            if (wf.channels != 1 && wf.channels != 2)
                return Fail(std::to_string(wf.channels) + " channels (mono or stereo expected)");
            if (wf.frequency <= 0 || wf.frequency > kMaxFrequency)
                return Fail("sample rate " + std::to_string(wf.frequency) + " Hz out of range");
            // Ties the frame size to the sample layout used for decoding: stereo 16-bit needs 2 *
            // 16 / 8 = 4. It also means blockAlign is at least 1, so dividing by it later is
            // valid.
            if (wf.blockAlign != wf.channels * wf.bits / 8)
                return Fail("block size " + std::to_string(wf.blockAlign) + " does not match " +
                            std::to_string(wf.channels) + " channels of " + std::to_string(wf.bits) +
                            " bits");
            format = wf;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!format) return Fail("'data' chunk before the 'fmt ' chunk");
            if (chunkSize > available)
                return Fail("truncated 'data' chunk (" + std::to_string(chunkSize) + " bytes declared, " +
                            std::to_string(available) + " present)");
            data = b + bodyStart;
            dataSize = chunkSize;
            break;
        } else if (chunkSize > available) {
            return Fail("truncated chunk '" + std::string(reinterpret_cast<const char*>(chunk), 4) + "'");
        }
        // A 5-byte body moves pos by 8 + 5 + 1 = 14. Chunks running past the end were refused
        // above, so pos ends at most one beyond size.
        pos = bodyStart + chunkSize + (chunkSize & 1);  // chunks are padded to even sizes
    }
    if (!format) return Fail("no 'fmt ' chunk");
    if (!data) return Fail("no 'data' chunk");

    const WavFormat& f = *format;
    const std::size_t frames =
        dataSize / static_cast<std::size_t>(f.blockAlign);  // a partial last frame is dropped
    const std::size_t bytesPerSample = static_cast<std::size_t>(f.bits / 8);
    std::vector<float> samples(frames * static_cast<std::size_t>(f.channels));
    // Index i counts single samples with the channels interleaved. Ten bytes of 16-bit stereo give
    // 10 / 4 = 2 frames, hence 4 samples, and the last 2 bytes are not read.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = DecodeSample(data + i * bytesPerSample, f);

    auto clip = AudioClip::Create(std::move(clipName), f.frequency, f.channels, std::move(samples));
    if (!clip) return Fail("invalid format");
    return {std::move(clip), {}};
}

WavLoadResult LoadWavFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(path + ": cannot be opened");
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return Fail(path + ": read error");
    std::string name = path;
    if (auto slash = name.find_last_of("/\\"); slash != std::string::npos) name = name.substr(slash + 1);
    // Only the last extension goes, "shot.final.wav" becoming "shot.final"; a name such as ".wav"
    // is kept whole.
    if (auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name = name.substr(0, dot);
    WavLoadResult result = LoadWav(bytes, std::move(name));
    if (!result) result.error = path + ": " + result.error;
    return result;
}

}  // namespace engine
