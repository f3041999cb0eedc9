#include <benchmark/benchmark.h>

#include <vector>

#include "bench/Smoke.h"
#include "platform/core/Core.h"
#include "platform/tween/Tween.h"

namespace {

// One frame of the tween module with N running float tweens, each writing through a setter.
void BM_Tweens(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    engine::Engine engine(engine::EngineConfig{1.0f / 60.0f, 1, true});
    engine::Tweens& tweens = engine.Module<engine::Tweens>();
    std::vector<float> values(static_cast<std::size_t>(count), 0.0f);
    for (int i = 0; i < count; ++i) {
        float* v = &values[static_cast<std::size_t>(i)];
        tweens.To([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 1e9f);  // never ends
    }
    engine.RunFrame();  // the tweens move from the frame after the one they were made in
    for (auto _ : state) {
        tweens.Advance();
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_Tweens)->Arg(bench::Size(1000));

}  // namespace
