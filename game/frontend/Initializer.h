#pragma once
// The start-up scene's component: starts the ad manager, then goes on to the scene at build
// index 1.
#include "platform/core/Core.h"

namespace game {

class Initializer : public engine::Component {
    ENGINE_COMPONENT(Initializer, engine::Component)
public:
    static constexpr int kNextBuildIndex = 1;

    void OnStart() override;

    static void Describe(engine::TypeBuilder<Initializer>& t);
};

}  // namespace game
