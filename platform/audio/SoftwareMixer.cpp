/*
 * Render takes over the newest submitted list, matches it against the voices already playing, adds
 * them into a cleared stereo buffer and clamps the sum. A matched voice keeps its cursor and
 * current gains, while its step, target gains and loop flag come from the new list. Cursors and
 * steps are 32.32 fixed point: the high half indexes a clip frame, the low half is the fraction
 * used for interpolation. A voice's block is cut into runs that stay inside the clip, so the inner
 * loops need no bounds checks. Without a new list the old voices play on.
 */
#include "platform/audio/SoftwareMixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr std::uint64_t kOne = 1ull << 32;
constexpr std::uint64_t kFractionMask = kOne - 1;
// The fraction's top 31 bits, as a signed integer: converting that to float is one instruction.
constexpr float kFractionScale = 1.0f / 2147483648.0f;
// The lowest bit is dropped so that the value fits a signed 32-bit integer: a cursor at 1.5 has
// the fraction 0x80000000, which becomes 2^30 and then 0.5.
inline float Fraction(std::uint64_t cursor) {
    return static_cast<float>(static_cast<std::int32_t>((cursor & kFractionMask) >> 1)) * kFractionScale;
}

/// Mixes `n` output frames of one voice, reading clip frames from `cursor` on. Callers make sure
/// every frame read (and, when interpolating, the frame after it) lies inside the clip.
template <int Channels, bool Interpolate, bool Ramp>
void MixRun(const float* __restrict samples, std::uint64_t& cursor, std::uint64_t step, float* __restrict out,
            int n, float& gainLeft, float& gainRight, float rampLeft, float rampRight) {
    float gl = gainLeft, gr = gainRight;
    if constexpr (!Interpolate) {
        const float* p = samples + (cursor >> 32) * Channels;
        for (int i = 0; i < n; ++i) {
            const float l = p[i * Channels];
            const float r = Channels == 2 ? p[i * Channels + 1] : l;
            out[2 * i] += l * gl;
            out[2 * i + 1] += r * gr;
            if constexpr (Ramp) {
                gl += rampLeft;
                gr += rampRight;
            }
        }
        cursor += static_cast<std::uint64_t>(n) << 32;
    } else {
        // Two passes: resample into a small buffer (scalar: each frame reads where the cursor
        // points), then add it to the output with the gains (a loop the compiler vectorises).
        constexpr int kChunk = 128;
        float left[kChunk];
        float right[kChunk];
        std::uint64_t c = cursor;
        for (int done = 0; done < n; done += kChunk) {
            const int m = std::min(kChunk, n - done);
            for (int i = 0; i < m; ++i) {
                const float* p = samples + (c >> 32) * Channels;
                const float t = Fraction(c);
                left[i] = p[0] + (p[Channels] - p[0]) * t;
                if constexpr (Channels == 2) right[i] = p[1] + (p[Channels + 1] - p[1]) * t;
                c += step;
            }
            const float* r = Channels == 2 ? right : left;
            float* o = out + 2 * done;
            for (int i = 0; i < m; ++i) {
                o[2 * i] += left[i] * gl;
                o[2 * i + 1] += r[i] * gr;
                if constexpr (Ramp) {
                    gl += rampLeft;
                    gr += rampRight;
                }
            }
        }
        cursor = c;
    }
    gainLeft = gl;
    gainRight = gr;
}

// Turns the run-time flag into a template argument, so a steady gain costs no test or addition per
// frame.
template <int Channels, bool Interpolate>
void MixRunChooseRamp(bool ramp, const float* samples, std::uint64_t& cursor, std::uint64_t step, float* out,
                      int n, float& gl, float& gr, float rl, float rr) {
    if (ramp) {
        MixRun<Channels, Interpolate, true>(samples, cursor, step, out, n, gl, gr, rl, rr);
    } else {
        MixRun<Channels, Interpolate, false>(samples, cursor, step, out, n, gl, gr, rl, rr);
    }
}

}  // namespace

SoftwareMixer::SoftwareMixer(int sampleRate)
    : m_sampleRate(sampleRate > 0 ? sampleRate : kDefaultSampleRate) {
    m_voices.reserve(128);
    m_nextVoices.reserve(128);
    m_taken.reserve(128);
    m_scratch.reserve(8192);
}

void SoftwareMixer::SetSampleRate(int sampleRate) {
    if (sampleRate > 0) m_sampleRate = sampleRate;
}

// A list that was not taken yet is replaced, not queued, so after several submits Render sees the
// newest one only. The caller must clear what it gets back.
void SoftwareMixer::Submit(std::vector<MixVoice>& voices) {
    std::lock_guard lock(m_mutex);
    std::swap(m_pending, voices);
    m_hasPending = true;
}

// A 44100 Hz clip at pitch 1 on a 48000 Hz output steps 0.91875 frames. The cap of 65536 keeps the
// fixed-point value at 2^48 at most, well inside 64 bits.
std::uint64_t SoftwareMixer::StepFor(const MixVoice& v) const {
    double step = static_cast<double>(v.pitch) * v.data->frequency / m_sampleRate;
    step = std::clamp(step, 0.0, 65536.0);
    return static_cast<std::uint64_t>(std::llround(step * static_cast<double>(kOne)));
}

void SoftwareMixer::TakeSubmitted() {
    {
        std::lock_guard lock(m_mutex);
        if (!m_hasPending) return;
        // Just the swap happens under the lock; matching works on m_incoming afterwards, so Submit
        // does not wait for it.
        std::swap(m_incoming, m_pending);
        m_hasPending = false;
    }
    m_nextVoices.clear();
    std::vector<char>& taken = m_taken;
    taken.assign(m_voices.size(), 0);
    for (std::size_t i = 0; i < m_incoming.size(); ++i) {
        const MixVoice& in = m_incoming[i];
        // Empty clips are left out here, which MixVoiceInto relies on when it computes frameCount
        // - 1 and wraps by the clip's length.
        if (!in.data || in.data->frames == 0) continue;
        // Lists keep their order from frame to frame, so the same index is tried first.
        std::size_t match = m_voices.size();
        // A voice already claimed in this pass has been moved from, so two entries with one id
        // cannot share it.
        auto same = [&](std::size_t k) {
            const Voice& v = m_voices[k];
            return !taken[k] && !v.released && v.id == in.id && v.data == in.data;
        };
        if (i < m_voices.size() && same(i)) {
            match = i;
        } else {
            for (std::size_t k = 0; k < m_voices.size(); ++k)
                if (same(k)) {
                    match = k;
                    break;
                }
        }
        Voice v;
        // The submitted position is ignored for a known voice. A finished one stays finished for
        // as long as it is submitted, so it does not start over.
        if (match < m_voices.size()) {
            taken[match] = 1;
            v = std::move(m_voices[match]);
        } else {
            // A new playback starts at the frame's position, rounded to a whole clip frame so that
            // clips at the output rate take the copying path.
            v.id = in.id;
            v.data = in.data;
            // Frame 100.6 starts at 101. Past the end of a 100-frame clip, 250 wraps to 50 when
            // looping; otherwise the start is 100, and the voice finishes at its first mix.
            double start = std::max(0.0, std::floor(in.position + 0.5));
            if (start >= static_cast<double>(in.data->frames))
                start = in.loop ? std::fmod(start, static_cast<double>(in.data->frames))
                                : static_cast<double>(in.data->frames);
            v.cursor = static_cast<std::uint64_t>(start) << 32;
            v.gainLeft = in.gainLeft;
            v.gainRight = in.gainRight;
        }
        v.step = StepFor(in);
        v.targetLeft = in.gainLeft;
        v.targetRight = in.gainRight;
        v.loop = in.loop;
        m_nextVoices.push_back(std::move(v));
    }
    // Voices missing from the new list get one last block to fade to zero; finished ones have no
    // sound left to fade and are dropped.
    for (std::size_t k = 0; k < m_voices.size(); ++k) {
        Voice& v = m_voices[k];
        if (taken[k] || v.released || v.finished) continue;
        v.released = true;
        v.targetLeft = v.targetRight = 0;
        m_nextVoices.push_back(std::move(v));
    }
    std::swap(m_voices, m_nextVoices);
}

void SoftwareMixer::MixVoiceInto(Voice& v, float* out, int frames) {
    const float rampLeft = (v.targetLeft - v.gainLeft) / static_cast<float>(frames);
    const float rampRight = (v.targetRight - v.gainRight) / static_cast<float>(frames);
    const bool ramp = rampLeft != 0 || rampRight != 0;
    // A step of zero must not get past here, since the run length below divides by it.
    if (v.finished || v.step == 0 || (!ramp && v.gainLeft == 0 && v.gainRight == 0)) {
        v.gainLeft = v.targetLeft;
        v.gainRight = v.targetRight;
        return;
    }
    const AudioClipData& d = *v.data;
    const float* s = d.samples.data();
    const int ch = d.channels;
    const std::uint64_t frameCount = d.frames;
    const std::uint64_t end = frameCount << 32;
    const std::uint64_t safeEnd = (frameCount - 1) << 32;  // below it, the next frame exists too

    int i = 0;
    while (i < frames) {
        if (v.cursor >= end) {
            if (!v.loop) {
                v.finished = true;
                break;
            }
            // The remainder keeps the overshoot, fraction included, so a loop holds its timing.
            v.cursor %= end;
        }
        const std::uint64_t index = v.cursor >> 32;
        float* o = out + 2 * i;
        const int left = frames - i;
        if (v.step == kOne && (v.cursor & kFractionMask) == 0) {
            // At frame 90 of 100 with 256 frames to fill, the run is 10; the next pass then wraps
            // or finishes.
            const int run = static_cast<int>(std::min<std::uint64_t>(left, frameCount - index));
            if (ch == 1) {
                MixRunChooseRamp<1, false>(ramp, s, v.cursor, v.step, o, run, v.gainLeft, v.gainRight,
                                           rampLeft, rampRight);
            } else {
                MixRunChooseRamp<2, false>(ramp, s, v.cursor, v.step, o, run, v.gainLeft, v.gainRight,
                                           rampLeft, rampRight);
            }
            i += run;
        } else if (v.cursor < safeEnd) {
            // Rounded up to count the reads that start below safeEnd: with 2.5 frames to go and a
            // step of 1, they start at 0, 1 and 2, so the run is 3.
            const std::uint64_t steps = (safeEnd - v.cursor + v.step - 1) / v.step;
            const int run = static_cast<int>(std::min<std::uint64_t>(left, steps));
            if (ch == 1) {
                MixRunChooseRamp<1, true>(ramp, s, v.cursor, v.step, o, run, v.gainLeft, v.gainRight,
                                          rampLeft, rampRight);
            } else {
                MixRunChooseRamp<2, true>(ramp, s, v.cursor, v.step, o, run, v.gainLeft, v.gainRight,
                                          rampLeft, rampRight);
            }
            i += run;
        } else {
            // Between the last frame and the end: towards the first frame when looping, else held.
            const float t = Fraction(v.cursor);
            const float* a = s + index * ch;
            const float* b = v.loop ? s : a;
            const float l = a[0] + (b[0] - a[0]) * t;
            const float r = ch == 2 ? a[1] + (b[1] - a[1]) * t : l;
            o[0] += l * v.gainLeft;
            o[1] += r * v.gainRight;
            v.gainLeft += rampLeft;
            v.gainRight += rampRight;
            v.cursor += v.step;
            ++i;
        }
    }
    // Set outright, which removes the rounding error of many small additions and also completes
    // the ramp of a voice that finished early.
    v.gainLeft = v.targetLeft;
    v.gainRight = v.targetRight;
}

void SoftwareMixer::Render(float* out, int frames) {
    if (frames <= 0) return;
    TakeSubmitted();
    const std::size_t count = static_cast<std::size_t>(frames) * kChannels;
    std::fill(out, out + count, 0.0f);
    for (Voice& v : m_voices) MixVoiceInto(v, out, frames);
    for (std::size_t i = 0; i < count; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
    // Released voices have now had their fading block; finished ones stay so that later lists can
    // still match them.
    std::erase_if(m_voices, [](const Voice& v) { return v.released; });
}

void SoftwareMixer::RenderInt16(std::int16_t* out, int frames) {
    if (frames <= 0) return;
    m_scratch.resize(static_cast<std::size_t>(frames) * kChannels);
    // Render clamps to [-1, 1], so the scaling below gives -32767 to 32767 and cannot overflow 16
    // bits.
    Render(m_scratch.data(), frames);
    for (std::size_t i = 0; i < m_scratch.size(); ++i)
        out[i] = static_cast<std::int16_t>(std::lrint(m_scratch[i] * 32767.0f));
}

}  // namespace engine
