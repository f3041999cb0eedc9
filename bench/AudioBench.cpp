// Audio mixing: the render thread's cost per device block, and the main thread's per frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/Smoke.h"
#include "platform/audio/Audio.h"
#include "platform/core/Core.h"

using namespace engine;

namespace {

/// An engine with `count` looping sources, all mixed (no voice limit), half of them positioned
/// around a listener. `resample`: 44.1 kHz clips at pitches around 1 (the interpolating path);
/// otherwise 48 kHz clips at pitch 1 (the copying path).
struct MixScene {
    Engine engine{EngineConfig{1.0f / 60.0f, 7, true}};
    std::vector<std::unique_ptr<AudioClip>> clips;
    std::vector<float> out = std::vector<float>(480 * 2);

    MixScene(int count, bool resample) {
        AudioSystem& audio = engine.Module<AudioSystem>();
        audio.SetMaxVoices(count);
        engine.GetWorld().CreateObject("Main Camera").AddComponent<AudioListener>();
        const int rate = resample ? 44100 : 48000;
        for (int c = 0; c < 4; ++c) {
            const int channels = c % 2 + 1;
            std::vector<float> samples(static_cast<std::size_t>(rate * channels) * (c + 1) / 2);
            for (std::size_t i = 0; i < samples.size(); ++i)
                samples[i] = static_cast<float>(i % 97) / 97.0f - 0.5f;
            clips.push_back(AudioClip::Create("clip", rate, channels, std::move(samples)));
        }
        for (int i = 0; i < count; ++i) {
            SceneObject& o = engine.GetWorld().CreateObject("voice");
            o.GetTransform().SetPosition({static_cast<float>(i % 8) - 4, 0, static_cast<float>(i / 8)});
            auto& s = o.AddComponent<AudioSource>();
            s.clip = clips[static_cast<std::size_t>(i) % clips.size()].get();
            s.loop = true;
            s.volume = 0.05f;
            s.spatialBlend = i % 2 ? 1.0f : 0.0f;
            s.pitch = resample ? 0.8f + 0.4f * static_cast<float>(i) / static_cast<float>(count) : 1.0f;
            s.Play();
        }
        engine.RunFrame();
        Render();  // the voices are taken over once; blocks after that are the steady state
    }
    void Render() { engine.Module<AudioSystem>().Mixer().Render(out.data(), 480); }
};

void BM_AudioMix(benchmark::State& state) {
    MixScene scene(static_cast<int>(state.range(0)), true);
    for (auto _ : state) {
        scene.Render();
        benchmark::DoNotOptimize(scene.out.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 480);
}
BENCHMARK(BM_AudioMix)->Arg(bench::Size(64));

void BM_AudioMixSameRate(benchmark::State& state) {
    MixScene scene(static_cast<int>(state.range(0)), false);
    for (auto _ : state) {
        scene.Render();
        benchmark::DoNotOptimize(scene.out.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 480);
}
BENCHMARK(BM_AudioMixSameRate)->Arg(bench::Size(64));

/// One frame's audio work on the main thread (advance, spatial gains, voice choice, hand-over)
/// plus the block the device renders from it.
void BM_AudioFrame(benchmark::State& state) {
    MixScene scene(static_cast<int>(state.range(0)), true);
    AudioSystem& audio = scene.engine.Module<AudioSystem>();
    for (auto _ : state) {
        audio.Advance();
        scene.Render();
        benchmark::DoNotOptimize(scene.out.data());
    }
}
BENCHMARK(BM_AudioFrame)->Arg(bench::Size(64));

}  // namespace
