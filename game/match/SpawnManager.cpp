/*
 * Runs the level's waves as a chain of routines and separately tracks which wave has been killed
 * off. OnStart resets the counters and queues the first wave; CallWave waits out its delay and
 * starts SpawnSubWave, which spawns at most one enemy and schedules its own successor. After the
 * last group, onWaveCompleted leads to OnWaveCompleted, which queues the next wave. Deaths reach
 * OnMonsterKilled through the GameController and advance m_CurrentAliveWave, so spawning
 * (currentWaveIndex) can run ahead of clearing.
 */
#include "game/match/SpawnManager.h"

#include <string>

#include "game/enemies/PathTraveler.h"
#include "game/match/GameController.h"
#include "game/match/MatchGUIController.h"
#include "game/match/MatchOrder.h"
#include "platform/math/Saturate.h"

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
        .Operation("SkipWaveWait", &SpawnManager::SkipWaveWait)
        .ExecutionOrder(order::kSpawnManager);
    t.Check([](const SpawnManager& s, engine::CheckReport& report) {
        if (s.spawners.empty()) report.Add("SpawnManager.spawners", "the spawner has no spawn points");
        for (std::size_t i = 0; i < s.spawners.size(); ++i)
            if (!s.spawners[i])
                report.Add("SpawnManager.spawners[" + std::to_string(i) + "]", "spawn point is not set");
    });
}

std::int32_t SpawnManager::WaveCount() const {
    const std::vector<EnemyWave>* list = WaveList();
    return list ? static_cast<std::int32_t>(list->size()) : 0;
}

void SpawnManager::OnCreate() { instance = this; }

void SpawnManager::OnStart() {
    matchGUIController = MatchGUIController::instance;
    // Returning here leaves no wave queued and no listener added, and the disabled state makes
    // SkipWaveWait refuse as well.
    if (spawners.empty()) {
        engine::log::Warning(
            "You did not set spawner gameobjects inside SpawnManager. SpawnManager has been inactivated.");
        SetEnabled(false);
        return;
    }
    // The records belong to the level asset, which outlives the scene: recount on every start.
    totalEnemies = 0;
    if (std::vector<EnemyWave>* list = WaveList()) {
        for (EnemyWave& wave : *list) {
            // Groups of 5 and 3 give the wave a total of 8, the number of deaths OnMonsterKilled
            // waits for. The sums saturate, so an oversized level stops at the 32-bit limit
            // instead of wrapping to a negative total.
            std::int32_t sum = 0;
            for (SubWave& group : wave.subWaves) {
                group.totalSpawned = 0;
                sum = engine::SaturatingAdd(sum, group.numberOfEnemies);
            }
            wave.totalCalculatedEnemies = sum;
            totalEnemies = engine::SaturatingAdd(totalEnemies, sum);
        }
    }
    if (WaveCount() > 0) {
        waveCoroutine = StartRoutine(CallWave((*WaveList())[0].spawnDelay));
    } else {
        engine::log::Warning("SpawnManager: the level has no waves; nothing will be spawned");
    }
    ShowWaveButton(true, true);

    onWaveCompleted.AddListener([this] { OnWaveCompleted(); }, this);
    if (GameController* controller = GameController::instance.Get()) {
        controller->onMonsterKilled.AddListener([this] { OnMonsterKilled(); }, this);
        controller->gameEnded.AddListener([this] { OnGameEnded(); }, this);
    } else {
        engine::log::Error(
            "SpawnManager: no GameController in the match scene; waves are never counted as cleared");
    }
}

void SpawnManager::OnFrame() {
    // This countdown is for display; the wait inside CallWave decides when the wave starts. The
    // last step may go slightly below zero, which the casts below still turn into 0.
    if (waveCooldown > 0) waveCooldown -= engine::Engine::Get().GetTime().Delta();
    // The first wave counts down in the wave counter, later ones on the skip button. The cast
    // drops the fraction, so 4.9 seconds left reads as 4.
    if (isWaveInQueue && waveCooldown > 0 && currentWaveIndex == 0) {
        SetWaveCounter("STARTING (" + std::to_string(static_cast<std::int32_t>(waveCooldown)) + ")");
    } else if (MatchGUIController* hud = matchGUIController.Get()) {
        hud->SetSkipButtonTime(static_cast<std::int32_t>(waveCooldown));
    }
}

engine::Routine SpawnManager::CallWave(float delay) {
    isWaveInQueue = true;
    waveCooldown = delay;
    co_await engine::WaitSeconds{delay};
    // The count is read after the wait, so the index is checked against the list as it is now,
    // before it is used to look up the wave.
    const std::int32_t count = WaveCount();
    if (currentWaveIndex >= count) co_return;
    // Index 0 hides the start button, a later index the skip button, so the wave now starting
    // can't be called again from it.
    ShowWaveButton(currentWaveIndex <= 0, false);
    SetWaveCounter("WAVE (" + std::to_string(currentWaveIndex + 1) + "/" + std::to_string(count) + ")");
    onWaveStarted.Invoke();
    if (waveSpawnSoundEffect && mainSounds) {
        mainSounds->clip = waveSpawnSoundEffect;
        mainSounds->Play();
    }
    const EnemyWave& wave = (*WaveList())[static_cast<std::size_t>(currentWaveIndex)];
    // The first spawn gets a wait of 0, so the first group's spawnRate only spaces its later
    // enemies.
    StartRoutine(SpawnSubWave(0, currentWaveIndex, 0, wave.spawnerIndex));
}

engine::Routine SpawnManager::SpawnSubWave(float time, std::int32_t waveIndex, std::int32_t subWaveIndex,
                                           std::int32_t spawnerIndex) {
    co_await engine::WaitSeconds{time};
    if (waveIndex < 0 || waveIndex >= WaveCount()) co_return;
    EnemyWave& wave = (*WaveList())[static_cast<std::size_t>(waveIndex)];
    const auto groups = static_cast<std::int32_t>(wave.subWaves.size());
    if (subWaveIndex < 0 || subWaveIndex >= groups) {
        // A wave without groups spawns nothing; it completes so that the next one is queued.
        engine::log::Warning("SpawnManager: wave " + std::to_string(waveIndex) + " has no group " +
                             std::to_string(subWaveIndex) + "; the wave is complete");
        onWaveCompleted.Invoke();
        co_return;
    }
    SubWave& group = wave.subWaves[static_cast<std::size_t>(subWaveIndex)];
    // A group of no enemies spawns nothing but still passes the test below, since 0 >= 0, and so
    // hands over to the next group.
    if (group.numberOfEnemies >= 1) {
        // Counted before the spawn is tried, so a group whose enemy SpawnEnemy refuses still runs
        // out instead of repeating without end.
        group.totalSpawned += 1;
        SpawnEnemy(group, waveIndex, spawnerIndex);
    }
    // The wait before the next spawn is the rate of the group it belongs to. With a group of 2 at
    // 1 second followed by a group of 1 at 3 seconds, enemies come about 0, 1 and 4 seconds after
    // the wave starts.
    float next = group.spawnRate;
    std::int32_t nextGroup = subWaveIndex;
    if (group.totalSpawned >= group.numberOfEnemies) {
        if (subWaveIndex + 1 >= groups) {
            // Completion is raised with the last spawn, without a further wait, and says nothing
            // about whether the wave's enemies are dead.
            onWaveCompleted.Invoke();
            co_return;
        }
        nextGroup = subWaveIndex + 1;
        next = wave.subWaves[static_cast<std::size_t>(nextGroup)].spawnRate;
    }
    StartRoutine(SpawnSubWave(next, waveIndex, nextGroup, spawnerIndex));
}

void SpawnManager::SpawnEnemy(const SubWave& group, std::int32_t waveIndex, std::int32_t spawnerIndex) {
    const std::string where = "SpawnManager: wave " + std::to_string(waveIndex);
    if (!group.enemyPrefab) {
        engine::log::Error(where + " has a group without an enemy template; nothing is spawned");
        return;
    }
    if (spawnerIndex < 0 || spawnerIndex >= static_cast<std::int32_t>(spawners.size()) ||
        !spawners[static_cast<std::size_t>(spawnerIndex)]) {
        engine::log::Error(where + " has spawner index " + std::to_string(spawnerIndex) + " but there are " +
                           std::to_string(spawners.size()) + " spawn points; nothing is spawned");
        return;
    }
    // The offset is read from the template because the position is needed to make the clone. A
    // template without a PathTraveler spawns exactly at the point.
    const PathTraveler* traveler = group.enemyPrefab->GetComponent<PathTraveler>();
    const engine::Vec3 at = spawners[static_cast<std::size_t>(spawnerIndex)]->GetTransform().Position() +
                            (traveler ? traveler->spawnOffset : engine::Vec3::Zero());
    Owner().GetWorld().Clone(*group.enemyPrefab, at, engine::Quat::Identity());
}

void SpawnManager::SkipWaveWait() {
    if (!IsActiveAndEnabled()) return;  // inactivated for the match, or removed after a loss
    isWaveInQueue = false;
    waveCooldown = 0;
    // Ends the running countdown, which would otherwise start the same wave a second time when its
    // wait is over.
    StopRoutine(waveCoroutine);
    // The handle is kept so that a second call before the wave starts replaces this call rather
    // than starting the same wave twice.
    waveCoroutine = StartRoutine(CallWave(0));
    ShowWaveButton(currentWaveIndex <= 0, false);
}

void SpawnManager::OnWaveCompleted() {
    isWaveInQueue = false;
    // Advances before the test, so after the last of 3 waves the index is 3, equal to the count,
    // and nothing more is queued. Otherwise the next countdown begins at once, even while earlier
    // enemies are alive.
    ++currentWaveIndex;
    if (currentWaveIndex >= WaveCount()) {
        ShowWaveButton(false, false);
        return;
    }
    waveCoroutine =
        StartRoutine(CallWave((*WaveList())[static_cast<std::size_t>(currentWaveIndex)].spawnDelay));
    ShowWaveButton(false, true);
}

// Deaths are not matched to the wave an enemy came from; they count towards the oldest uncleared
// one. With waves of 5 and 3 enemies, the fifth death clears the first wave and the eighth the
// second, whichever enemies died.
void SpawnManager::OnMonsterKilled() {
    // Deaths after the last wave was cleared have no wave to count towards.
    if (m_CurrentAliveWave >= WaveCount()) return;
    ++m_CurrentWaveKills;
    if (m_CurrentWaveKills >=
        (*WaveList())[static_cast<std::size_t>(m_CurrentAliveWave)].totalCalculatedEnemies) {
        // Listeners run before the index moves on, so during the event CurrentAliveWave() still
        // gives the wave just cleared.
        onWaveCleared.Invoke();
        ++m_CurrentAliveWave;
        m_CurrentWaveKills = 0;
    }
}

void SpawnManager::OnGameEnded() {
    // Nothing may spawn after the loss, not even later in this frame.
    StopAllRoutines();
    // Destruction is deferred to the end of the frame; disabling first makes SkipWaveWait refuse
    // until then, so a button press can't queue a new wave.
    SetEnabled(false);
    Owner().GetWorld().Destroy(*this);
}

// `start` picks the wave-start button, otherwise the skip button; without a HUD or that button the
// call does nothing.
void SpawnManager::ShowWaveButton(bool start, bool on) const {
    MatchGUIController* hud = matchGUIController.Get();
    if (!hud) return;
    const engine::Ref<engine::SceneObject>& button = start ? hud->waveStartButton : hud->waveSkipButton;
    if (button) button->SetActive(on);
}

void SpawnManager::SetWaveCounter(const std::string& text) const {
    MatchGUIController* hud = matchGUIController.Get();
    if (hud && hud->waveCounter) hud->waveCounter->SetText(text);
}

}  // namespace game
