/*
 * Builds a repeatable headless configuration and gives physics three callbacks: where the pointer
 * is, whether the interface covers it, and which ray a screen point casts. The callbacks hold the
 * engine by reference and query its modules when physics calls them, so later changes of input or
 * camera are seen.
 */
#include "app/EngineSetup.h"

#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiSystem.h"

namespace app {

engine::EngineConfig HeadlessConfig(float frameTime, std::uint64_t seed) {
    engine::EngineConfig config;
    config.fixedFrameTime = frameTime;
    config.seed = seed;
    config.headless = true;
    config.identity = Identity();
    return config;
}

void WireTapHook(engine::Engine& engine) {
    using namespace engine;
    Physics& physics = engine.Module<Physics>();
    physics.SetPointerSource([&engine] {
        TapPointer p;
        if (const Input* in = engine.FindModule<Input>()) {
            const InputPointer s = in->PrimaryPointer();
            p = {s.position, s.pressed, s.released};
        }
        // With no input module this is still the default TapPointer.
        return p;
    });
    physics.SetPointerOverInterface([&engine] {
        const Input* in = engine.FindModule<Input>();
        UiSystem* ui = engine.FindModule<UiSystem>();
        if (!in || !ui) return false;
        const InputPointer s = in->PrimaryPointer();
        // Ids from 0 up are tested as touches; a negative id uses the overload without one.
        return s.touchId >= 0 ? ui->IsPointerOverUi(s.touchId) : ui->IsPointerOverUi();
    });
    physics.SetScreenRay([&engine](Vec2 screen) -> std::optional<Ray> {
        const Camera* camera = Camera::Main(engine.GetWorld());
        if (!camera) return std::nullopt;
        return camera->ScreenPointRay(screen);
    });
}

}  // namespace app
