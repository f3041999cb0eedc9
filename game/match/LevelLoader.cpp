/*
 * Hands the chosen level over to the match in one pass, when the component is created. A missing
 * map, spawner or shop is logged and the other steps still run; a missing level ends the pass
 * before anything in the scene is changed.
 */
#include "game/match/LevelLoader.h"

#include "game/frontend/LevelSelection.h"
#include "game/match/LevelMap.h"
#include "game/match/MatchOrder.h"
#include "game/match/ShopManager.h"
#include "game/match/SpawnManager.h"

namespace game {

ENGINE_DEFINE_TYPE(LevelLoader)

void LevelLoader::Describe(engine::TypeBuilder<LevelLoader>& t) { t.ExecutionOrder(order::kLevelLoader); }

void LevelLoader::OnCreate() {
    Level* level = LevelSelection::loadedLevel.Get();
    if (!level) {
        engine::log::Error(
            "LevelLoader: no level chosen (LevelSelection.loadedLevel is empty); nothing is loaded");
        return;
    }
    if (level->map) {
        // Has to come before the singletons are looked up, since a spawner or shop inside the map
        // exists only once the map is cloned.
        map = &Owner().GetWorld().Clone(*level->map);
    } else {
        engine::log::Error("LevelLoader: level " + std::to_string(level->level) + " has no map");
    }
    if (SpawnManager* spawner = SpawnManager::instance.Get()) {
        spawner->waves = level->waveData;
        // A map that declares its spawn points replaces the scene's: each level has its own entries.
        const LevelMap* layout = map ? map->GetComponent<LevelMap>() : nullptr;
        // An empty list, like a map without a LevelMap, leaves the spawner's own points in place.
        if (layout && !layout->spawnPoints.empty()) spawner->spawners = layout->spawnPoints;
    } else {
        engine::log::Error("LevelLoader: no SpawnManager in the match scene; the waves are not handed over");
    }
    if (ShopManager* shop = ShopManager::instance.Get()) {
        shop->startingCoins = level->startingCoins;
    } else {
        engine::log::Error(
            "LevelLoader: no ShopManager in the match scene; the starting coins are not handed over");
    }
}

}  // namespace game
