// libFuzzer target: any bytes as a data asset, a template and a scene file must give findings,
// never a crash, a leak or undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/assets/Assets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static engine::LogCapture quiet;  // findings go to the log; keep the fuzzer's output readable
    quiet.SetEcho(false);
    quiet.Clear();
    std::string text(reinterpret_cast<const char*>(data), size);
    engine::EngineConfig config;
    config.seed = 1;
    engine::Engine engine(config);
    engine::AssetStore& store = engine.Module<engine::AssetStore>();
    store.SetRoot("/nonexistent-fuzz-root");
    store.SetFileText("fuzz/asset.json", text);
    store.SetFileText("fuzz/template.json", text);
    store.SetFileText("scenes/Fuzz.json", text);
    store.LoadAsset("fuzz/asset.json");
    store.LoadTemplate("fuzz/template.json");
    if (const auto* roots = store.LoadSceneTemplates("Fuzz")) {
        engine.GetWorld().CloneForest({roots->begin(), roots->end()});
        engine.RunFrames(2);
    }
    return 0;
}
