// The persistent store: the cost of a save.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/store/Store.h"

namespace {

/// A folder under the system's temporary folder for the run's database, removed afterwards.
struct BenchDir {
    BenchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tollkeep-bench-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data())) path = buffer.data();
    }
    ~BenchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

}  // namespace

// One flush of 4 changed keys (the save record, the ad counter and two more): one durable
// transaction. Only the flush is timed; the writes before it only change memory.
static void BM_StoreFlush(benchmark::State& state) {
    BenchDir dir;
    engine::Store store(dir.path / "bench.db");
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        store.SetString("SaveData", R"({"gamesPlayed":0,"lastUnlockedLevel":)" + std::to_string(round) +
                                        R"(,"musicOn":true,"soundOn":true})");
        store.SetInt("AdsPlayed", round);
        store.SetInt("Round", round);
        store.SetString("Note", "round " + std::to_string(round));
        state.ResumeTiming();
        if (!store.Flush()) state.SkipWithError("flush failed");
    }
}
BENCHMARK(BM_StoreFlush)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
