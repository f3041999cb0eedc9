#pragma once
// Execution orders of the match's component types (lower runs first within each hook kind).
//
// Creation hooks: the shop and the spawner register their singletons before the level loader
// hands them the starting coins and the waves.
// Start hooks: the HUD subscribes before the controller loads the audio settings (so the HUD
// sees that load), and the controller subscribes its kill listener before the spawner subscribes
// its wave-clearing listener, so a death is counted towards the win before the wave-cleared
// check of the HUD reads the count.
namespace game::order {

inline constexpr int kMatchGUIController = -300;
inline constexpr int kGameController = -200;
inline constexpr int kShopManager = -190;
inline constexpr int kSpawnManager = -180;
inline constexpr int kLevelLoader = -100;

}  // namespace game::order
