#pragma once
// The wiring between engine modules that do not know each other: the tap hook's pointer comes
// from input, is blocked by the interface and is cast through the camera; physics sees none of
// the three. The game's names are in app/Identity.h.
#include <cstdint>

#include "app/Identity.h"
#include "platform/core/Core.h"

namespace app {

/// Wires the tap hook of `engine`'s physics to the input module's primary pointer, the
/// interface's hit test ("over the interface") and the main camera's ray. Modules are looked up
/// on every call, not created: an engine without input has no taps, one without an interface
/// has nothing to block them, one without a camera taps nothing.
void WireTapHook(engine::Engine& engine);

/// A headless engine's configuration under the game's names: fixed frames of `frameTime`
/// seconds and the seed, so that the run repeats exactly.
engine::EngineConfig HeadlessConfig(float frameTime, std::uint64_t seed);

}  // namespace app
