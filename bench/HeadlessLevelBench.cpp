// A whole level played headless by the greedy autoplayer, as `tollkeep autoplay` plays it: a
// fresh engine, the start-up scene, the menu and the match to its end. The figure says how long
// a balance run of every level over many seeds takes on one core.
#include <benchmark/benchmark.h>

#include <string>

#include "app/AutoplayMatch.h"
#include "bench/Smoke.h"
#include "platform/core/Core.h"
#include "platform/store/Store.h"

namespace {

using app::MatchResult;

void BM_HeadlessLevel(benchmark::State& state) {
    engine::LogCapture quiet;
    quiet.SetEcho(false);
    // The smoke run plays the first thirty seconds of match time, not the whole level.
    const int cap = bench::Smoke() ? 60 * 30 : 60 * 60 * 20;
    app::MatchSetup setup{static_cast<int>(state.range(0)), 1, game::AutoPlayer::Strategy::Greedy, nullptr,
                          cap};
    MatchResult result;
    double frames = 0, matchSeconds = 0;
    for (auto _ : state) {
        app::ReplayMatch recorded;
        std::string error;
        int code = 0;
        if (!app::PlayMatch(setup, result, recorded, error, code)) {
            state.SkipWithError(error.c_str());
            break;
        }
        frames += static_cast<double>(result.frames);
        matchSeconds += result.time;
    }
    engine::Store::CloseDefault();
    const double n = static_cast<double>(state.iterations());
    state.counters["frames"] = n > 0 ? frames / n : 0;
    state.counters["match_s"] = n > 0 ? matchSeconds / n : 0;
    if (!bench::Smoke() && !result.ended) state.SkipWithError("the level did not end");
    if (quiet.CountLevel(engine::LogLevel::Error) > 0) state.SkipWithError("the match logged errors");
}

}  // namespace

BENCHMARK(BM_HeadlessLevel)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->MinTime(bench::MinTime(2.0));
