#pragma once
// The wave spawner: plays the level's waves one after another at the spawn points, and counts
// deaths to tell when each wave has been cleared.
#include <cstdint>
#include <string>
#include <vector>

#include "game/match/WavesData.h"
#include "platform/audio/Audio.h"
#include "platform/core/Core.h"

namespace game {

class Level;
class MatchGUIController;

class SpawnManager : public engine::Component {
    ENGINE_COMPONENT(SpawnManager, engine::Component)
public:
    /// The live spawner (set in the creation hook; empty once it is destroyed or removed).
    static engine::Ref<SpawnManager> instance;

    engine::Ref<engine::AudioClip> waveSpawnSoundEffect;     // may be empty
    engine::Ref<engine::AudioClip> waveClearedSoundEffect;   // played by the HUD
    engine::Ref<engine::AudioSource> mainSounds;             // plays the wave-start sound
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

    /// Calls the queued wave at once (it starts in the next frame); bound to the HUD's wave-start
    /// and wave-skip buttons.
    void SkipWaveWait();
    /// Routine: queues the wave at currentWaveIndex and starts it after `delay` scaled seconds.
    engine::Routine CallWave(float delay);
    /// Routine: waits `time` scaled seconds, spawns one enemy of group `subWaveIndex` of wave
    /// `waveIndex` at spawn point `spawnerIndex`, and hands over to the next spawn. The wave is
    /// looked up again after the wait, so a wave list changed in between is never read stale.
    engine::Routine SpawnSubWave(float time, std::int32_t waveIndex, std::int32_t subWaveIndex,
                                 std::int32_t spawnerIndex);

    /// The wave list (null when no waves asset is set).
    std::vector<EnemyWave>* WaveList() const { return waves ? &waves->waves : nullptr; }
    std::int32_t WaveCount() const;
    std::int32_t CurrentAliveWave() const { return m_CurrentAliveWave; }

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;

    static void Describe(engine::TypeBuilder<SpawnManager>& t);

private:
    void OnWaveCompleted();
    void OnMonsterKilled();
    void OnGameEnded();
    void SpawnEnemy(const SubWave& group, std::int32_t waveIndex, std::int32_t spawnerIndex);
    void ShowWaveButton(bool start, bool on) const;
    void SetWaveCounter(const std::string& text) const;

    std::int32_t m_CurrentAliveWave = 0;  // oldest wave not yet cleared
    std::int32_t m_CurrentWaveKills = 0;  // deaths counted towards it
};

/// Checker rule: every wave's spawnerIndex indexes `spawner`'s spawn points; `context` names the
/// level and where it is played.
void CheckWaveSpawnerIndices(const wavesData& waves, const SpawnManager& spawner, const std::string& context,
                             engine::CheckReport& report);
/// True when the level's map root carries a LevelMap naming spawn points (they replace the scene's).
bool MapDeclaresSpawnPoints(const Level& level);
/// The same against `points` spawn points held by `holder` (named in the findings).
void CheckWaveSpawnerIndices(const wavesData& waves, std::int32_t points, const std::string& holder,
                             const std::string& context, engine::CheckReport& report);

}  // namespace game
