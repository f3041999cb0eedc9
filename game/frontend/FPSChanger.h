#pragma once
// Fixes the frame rate: vertical sync off and 60 frames a second at start, then `targetFPS`
// asked of the platform in every frame hook.
#include <cstdint>

#include "platform/core/Core.h"

namespace game {

class FPSChanger : public engine::Component {
    ENGINE_COMPONENT(FPSChanger, engine::Component)
public:
    static constexpr std::int32_t kStartFrameRate = 60;

    std::int32_t targetFPS = 60;  // frames a second; the editor offers 10 to 60

    void OnStart() override;
    void OnFrame() override;

    static void Describe(engine::TypeBuilder<FPSChanger>& t);
};

}  // namespace game
