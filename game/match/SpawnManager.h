#pragma once
// The wave spawner: plays the level's waves one after another at the spawn points, and counts
// deaths to tell when each wave has been cleared.
#include <cstdint>
#include <vector>

#include "game/match/WavesData.h"
#include "platform/audio/Audio.h"
#include "platform/core/Core.h"

namespace game {

class MatchGUIController;

class SpawnManager : public engine::Component {
    ENGINE_COMPONENT(SpawnManager, engine::Component)
public:
    /// The live spawner (set in the creation hook; empty once it is destroyed or removed).
    static engine::Ref<SpawnManager> instance;

    engine::Ref<engine::AudioClip> waveSpawnSoundEffect;    // may be empty
    engine::Ref<engine::AudioClip> waveClearedSoundEffect;  // played by the HUD
    engine::Ref<engine::AudioSource> mainSounds;            // plays the wave-start sound
    std::vector<engine::Ref<engine::SceneObject>> spawners;  // spawn points, indexed by spawnerIndex
    engine::Event onWaveStarted;
    engine::Event onWaveCompleted;
    engine::Event onWaveCleared;
    /// The level's waves: the asset itself, whose records the spawner writes its counters into.
    engine::Ref<wavesData> waves;
    std::int32_t totalEnemies = 0;      // enemies of all waves, summed in the start hook
    std::int32_t currentWaveIndex = 0;  // wave being queued or spawned; the wave count at the end
    engine::Ref<MatchGUIController> matchGUIController;
    bool isWaveInQueue = false;
    float waveCooldown = 0;  // seconds left of the queued wave's countdown
    engine::RoutineHandle waveCoroutine;

    void OnCreate() override;

    static void Describe(engine::TypeBuilder<SpawnManager>& t);

private:
    std::int32_t m_CurrentAliveWave = 0;  // oldest wave not yet cleared
    std::int32_t m_CurrentWaveKills = 0;  // deaths counted towards it
};

}  // namespace game
