#pragma once
// Small helpers shared by the audio tests: clips of constant level, sources on fresh objects, and
// a world whose audio system renders through a silent backend the test pulls from.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "support/TestWorld.h"

namespace audio_test {

/// A mono clip holding `level` in every sample.
inline std::unique_ptr<engine::AudioClip> ConstantClip(float seconds, float level = 0.5f,
                                                       int frequency = 48000,
                                                       const std::string& name = "tone") {
    auto frames = static_cast<std::size_t>(std::lround(seconds * static_cast<float>(frequency)));
    return engine::AudioClip::Create(name, frequency, 1, std::vector<float>(frames, level));
}

struct Rendered {
    std::vector<float> samples;  // interleaved left, right
    float PeakLeft() const { return Peak(0); }
    float PeakRight() const { return Peak(1); }
    float Peak() const { return std::max(PeakLeft(), PeakRight()); }
    bool Silent() const { return Peak() == 0.0f; }
    float Left(std::size_t frame) const { return samples[2 * frame]; }
    float Right(std::size_t frame) const { return samples[2 * frame + 1]; }

private:
    float Peak(std::size_t channel) const {
        float peak = 0;
        for (std::size_t i = channel; i < samples.size(); i += 2) peak = std::max(peak, std::abs(samples[i]));
        return peak;
    }
};

class AudioWorld {
public:
    explicit AudioWorld(float frameTime = 0.125f) : world(frameTime) {
        auto backend = std::make_unique<engine::SilentAudioBackend>();
        silent = backend.get();
        System().SetBackend(std::move(backend));
    }

    engine::AudioSystem& System() { return world.engine.Module<engine::AudioSystem>(); }
    engine::World& World() { return world.World(); }
    void Step(int frames = 1) { world.Step(frames); }
    /// Renders `frames` output frames (10 ms at 48 kHz by default).
    Rendered Render(int frames = 480) { return {silent->Render(frames)}; }

    /// An active object at `position` with a source playing nothing yet.
    engine::AudioSource& MakeSource(engine::AudioClip* clip, engine::Vec3 position = {},
                                    const char* name = "src") {
        engine::SceneObject& o = World().CreateObject(name);
        o.GetTransform().SetPosition(position);
        auto& s = o.AddComponent<engine::AudioSource>();
        s.clip = clip;
        return s;
    }

    testing_support::TestWorld world;
    engine::SilentAudioBackend* silent = nullptr;
};

}  // namespace audio_test
