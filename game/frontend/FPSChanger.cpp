/*
 * Sets the engine's frame pacing at start and asks for the target rate again in every frame hook,
 * so an edited targetFPS takes effect without a restart.
 */
#include "game/frontend/FPSChanger.h"

namespace game {

ENGINE_DEFINE_TYPE(FPSChanger)

void FPSChanger::Describe(engine::TypeBuilder<FPSChanger>& t) {
    t.Field("targetFPS", &FPSChanger::targetFPS);
    t.Check([](const FPSChanger& c, engine::CheckReport& report) {
        if (c.targetFPS < 10 || c.targetFPS > 60)
            report.Add("FPSChanger.targetFPS", "expected 10 to 60, got " + std::to_string(c.targetFPS));
    });
}

void FPSChanger::OnStart() {
    engine::Time& time = Owner().GetWorld().GetEngine().GetTime();
    time.SetVSyncCount(0);
    time.SetTargetFrameRate(kStartFrameRate);
}

// A rate set elsewhere lasts only until this hook next runs.
void FPSChanger::OnFrame() { Owner().GetWorld().GetEngine().GetTime().SetTargetFrameRate(targetFPS); }

}  // namespace game
