// Data-file benchmarks: instantiating a scene from its file, parsing every shipped asset.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>

#include "bench/Smoke.h"
#include "platform/assets/Assets.h"

using namespace engine;

namespace {

// Times two paths through the asset code: building a scene from JSON held in memory, and running
// the asset checker over the default asset folder. MakeScene writes the scene text, whose
// components are BenchTile, so loading has to fill a number, a string, a vector and object
// references. Each load iteration uses its own AssetStore, and teardown is kept off the clock.
class BenchTile : public Component {
    ENGINE_COMPONENT(BenchTile, Component)
public:
    float cost = 1;
    std::string label;
    Vec3 offset;
    std::vector<Ref<BenchTile>> next;
    // These names are the keys in the JSON below, so renaming one means changing the scene and
    // tile text too.
    static void Describe(TypeBuilder<BenchTile>& t) {
        t.Field("cost", &BenchTile::cost)
            .Field("label", &BenchTile::label)
            .Field("offset", &BenchTile::offset)
            .Field("next", &BenchTile::next);
    }
};
ENGINE_DEFINE_TYPE(BenchTile)

std::string MakeScene(int objects) {
    // A third each: tiles from a template with successor references, slots, scenery.
    std::ostringstream s;
    s << "{\"scene\": \"Bench\", \"objects\": [";
    for (int i = 0; i < objects; ++i) {
        if (i) s << ",";
        // Rows of 25 along x: object 27 gets id o27 and position [2, 0, 1].
        s << "{\"id\": \"o" << i << "\", \"position\": [" << i % 25 << ", 0, " << i / 25 << "], ";
        if (i % 3 == 0) {
            s << "\"instance\": \"templates/tile.json\", \"overrides\": [{\"type\": \"BenchTile\", "
                 "\"fields\": {\"next\": [";
            // Tiles sit at every third index, so the successor is i + 3. With 500 objects, o495
            // points to o498, whose list stays empty because 501 is out of range.
            if (i + 3 < objects) s << "{\"object\": \"o" << i + 3 << "\"}";
            s << "]}}]}";
        } else if (i % 3 == 1) {
            s << "\"name\": \"Slot\", \"components\": [{\"type\": \"BenchTile\", \"fields\": "
                 "{\"cost\": 2.5, \"label\": \"slot\", \"offset\": [0, 1, 0]}}]}";
        } else {
            s << "\"name\": \"Tree\", \"rotation\": [0, 45, 0]}";
        }
    }
    s << "]}";
    return s.str();
}

}  // namespace

static void BM_LoadScene(benchmark::State& state) {
    EngineConfig config;
    config.seed = 1;
    Engine engine(config);
    const std::string scene = MakeScene(static_cast<int>(state.range(0)));
    const std::string tile =
        "{\"template\": {\"name\": \"Tile\", \"components\": [{\"type\": \"BenchTile\", \"fields\": "
        "{\"cost\": 1}}]}}";
    for (auto _ : state) {
        // A new store per iteration keeps one load from reusing what an earlier one held.
        auto store = std::make_unique<AssetStore>(engine);
        store->SetFileText("templates/tile.json", tile);
        store->SetFileText("scenes/Bench.json", scene);
        const auto* roots = store->LoadSceneTemplates("Bench");
        if (!roots) {
            state.SkipWithError("scene did not load");
            break;
        }
        auto clones = engine.GetWorld().CloneForest({roots->begin(), roots->end()});
        benchmark::DoNotOptimize(clones.data());
        state.PauseTiming();
        engine.GetWorld().UnloadScene();
        // The roots list came from the store, so it is walked before the store is reset.
        for (SceneObject* r : *roots) engine.GetWorld().DestroyTemplate(*r);
        store.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadScene)->Arg(bench::Size(500))->Unit(benchmark::kMillisecond);

static void BM_ParseAssets(benchmark::State& state) {
    // Resolved once, outside the timed loop.
    std::filesystem::path root = DefaultAssetRoot();
    for (auto _ : state) {
        auto findings = CheckAssets(root);
        benchmark::DoNotOptimize(findings.data());
    }
}
BENCHMARK(BM_ParseAssets)->Unit(benchmark::kMillisecond);
