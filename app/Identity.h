#pragma once
// The game's names, the one place they are written: passed at engine creation
// (EngineConfig::identity) and, before any engine exists, installed by main() for the asset
// checker. The tests install it too, so that they run under the game's names.
#include "platform/core/Identity.h"

namespace app {

inline engine::ProductIdentity Identity() {
    engine::ProductIdentity id;
    id.windowTitle = "Tollkeep";
    id.dataFolder = "tollkeep";
    id.envPrefix = "TOLLKEEP_";
    id.userAgent = "tollkeep-engine/1";
    id.pingPayload = "tollkeep ping";
    return id;
}

}  // namespace app
