#include "game/match/SpawnManager.h"

#include "game/match/MatchGUIController.h"
#include "game/match/MatchOrder.h"

namespace game {

ENGINE_DEFINE_TYPE(SpawnManager)

engine::Ref<SpawnManager> SpawnManager::instance;

void SpawnManager::Describe(engine::TypeBuilder<SpawnManager>& t) {
    t.Field("waveSpawnSoundEffect", &SpawnManager::waveSpawnSoundEffect)
        .Field("waveClearedSoundEffect", &SpawnManager::waveClearedSoundEffect)
        .Field("mainSounds", &SpawnManager::mainSounds)
        .Field("spawners", &SpawnManager::spawners)
        .Field("onWaveStarted", &SpawnManager::onWaveStarted)
        .Field("onWaveCompleted", &SpawnManager::onWaveCompleted)
        .Field("onWaveCleared", &SpawnManager::onWaveCleared)
        .Field("waves", &SpawnManager::waves)
        .ExecutionOrder(order::kSpawnManager);
}

void SpawnManager::OnCreate() { instance = this; }

}  // namespace game
