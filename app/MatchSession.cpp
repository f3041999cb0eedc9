/*
 * Follows matches through events and per-frame polling, and turns what it saw into a journal and a
 * summary. The constructor subscribes to coin changes and scene loads; each load of the match
 * scene runs Attach, which clears the counters, creates the scripted player if wanted and listens
 * to that scene's spawner and controller. The caller brackets every engine frame with BeforeFrame,
 * which lets the player press, and AfterFrame, which copies figures and fixes the end of the
 * match. PrintSummary then works from the stored counters and the controller's final state.
 */
#include "app/MatchSession.h"

#include <cstdio>
#include <ostream>

#include "game/enemies/EnemyStats.h"
#include "game/frontend/LevelSelection.h"
#include "game/match/GameController.h"
#include "game/match/Level.h"
#include "game/match/ShopManager.h"
#include "game/match/SpawnManager.h"
#include "platform/core/Core.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"

namespace app {
using namespace engine;

MatchSession::MatchSession(Engine& engine) : m_engine(engine) {
    // Coins go up through the starting credit, kill rewards and sales, and down through
    // purchases. The scripted build order sells nothing, so every increase after the first
    // change is one kill paid.
    m_coinsHandler = game::ShopManager::OnCoinsChange.Add([this](std::int32_t balance) {
        // Balances of 100, 70, 75 give a start of 100, then 30 spent, then one kill with 5 earned.
        // The first balance is told apart by the -1 in m_startingCoins.
        if (m_startingCoins < 0) {
            m_startingCoins = balance;
        } else if (balance > m_coins) {
            ++m_kills;
            m_coinsEarned += balance - m_coins;
        } else {
            m_coinsSpent += m_coins - balance;
        }
        m_coins = balance;
    });
    m_sceneHandler = m_engine.GetScenes().sceneLoaded.Add([this](const std::string& name) {
        if (name == game::LevelSelection::kMatchScene) Attach();
    });
}

// Both handlers capture this, so they must be gone before the session is.
MatchSession::~MatchSession() {
    game::ShopManager::OnCoinsChange.Remove(m_coinsHandler);
    m_engine.GetScenes().sceneLoaded.Remove(m_sceneHandler);
}

void MatchSession::BeforeFrame() {
    if (m_player) m_player->BeforeFrame();
}

void MatchSession::StopScripted() {
    m_playScripted = false;
    if (!m_player) return;
    m_player.reset();
    // The player may have stopped halfway through a press, which would otherwise stay down.
    engine::Input::Of(m_engine).Scripted().ReleaseMouse();
}

void MatchSession::Attach() {
    m_started = true;
    m_startFrame = m_engine.GetTime().FrameCount();
    // A restarted match is followed afresh; the journal keeps what came before.
    m_startingCoins = -1;
    m_coins = m_kills = m_coinsEarned = m_coinsSpent = m_removedAtLoss = m_totalEnemies = m_waveCount = 0;
    m_wavesStarted = m_wavesCleared = m_peakEnemies = 0;
    // With m_endFrame back at 0, Ended can turn false again and AfterFrame can record the new
    // match's end.
    m_peakFrame = m_endFrame = 0;
    m_endTime = 0;
    const game::Level* level = game::LevelSelection::loadedLevel.Get();
    Note("scene loaded: " + std::string(game::LevelSelection::kMatchScene) + ", level " +
         (level ? std::to_string(level->level) : std::string("none")));
    if (m_playScripted) {
        engine::ScriptedInput& input = engine::Input::Of(m_engine).Scripted();
        m_player = std::make_unique<game::AutoPlayer>(m_engine, game::AutoPlayer::Strategy::Greedy,
                                                      [&input](Vec2 at, bool down) {
                                                          input.SetMousePosition(at);
                                                          down ? input.PressMouse() : input.ReleaseMouse();
                                                      });
        // Assigning a new player discards the old one, so the count of copied journal lines
        // restarts at 0 too.
        m_playerLines = 0;
    }

    // No start hook has run yet, so these listeners come before every enemy's.
    if (game::SpawnManager* spawner = game::SpawnManager::instance.Get()) {
        spawner->onWaveStarted.AddListener([this] {
            ++m_wavesStarted;
            const game::SpawnManager* s = game::SpawnManager::instance.Get();
            Note("wave " + std::to_string(m_wavesStarted) + "/" + std::to_string(s ? s->WaveCount() : 0) +
                 " started");
        });
        spawner->onWaveCleared.AddListener([this] {
            ++m_wavesCleared;
            Note("wave " + std::to_string(m_wavesCleared) + " cleared");
        });
    }
    if (game::GameController* controller = game::GameController::instance.Get()) {
        controller->gameEnded.AddListener([this] {
            // Counted during the event, since the enemies left are removed by the loss and later
            // counts would miss them.
            m_removedAtLoss = EnemiesAlive();
            Note("the keep has fallen; " + std::to_string(m_removedAtLoss) + " enemies left on the field");
        });
    }
}

bool MatchSession::Ended() const {
    if (!m_started) return false;
    const game::GameController* controller = game::GameController::instance.Get();
    // A recorded end frame keeps this true even if the controller has gone; the controller's own
    // answer covers the time before AfterFrame records it.
    return m_endFrame > 0 || (controller && controller->HasMatchEnded());
}

int MatchSession::EnemiesAlive() const {
    // Tagged objects without EnemyStats, and dead enemies still in the world, are left out.
    int alive = 0;
    for (SceneObject* o : m_engine.GetWorld().FindAllWithTag(game::EnemyStats::kEnemyTag))
        if (const auto* stats = o->GetComponent<game::EnemyStats>(); stats && !stats->isDead) ++alive;
    return alive;
}

void MatchSession::AfterFrame() {
    if (const game::SpawnManager* spawner = game::SpawnManager::instance.Get()) {
        m_totalEnemies = spawner->totalEnemies;
        m_waveCount = spawner->WaveCount();
    }
    // Only lines added since the last call are copied; they get the time after this frame, not the
    // time the player wrote them.
    if (m_player)
        for (; m_playerLines < m_player->Journal().size(); ++m_playerLines)
            Note(m_player->Journal()[m_playerLines]);
    const int alive = EnemiesAlive();
    // Strictly greater, so a later tie keeps the earlier frame.
    if (alive > m_peakEnemies) {
        m_peakEnemies = alive;
        m_peakFrame = m_engine.GetTime().FrameCount();
    }
    // The zero check makes this run once per match.
    if (m_endFrame == 0 && Ended()) {
        m_endFrame = m_engine.GetTime().FrameCount();
        m_endTime = m_engine.GetTime().SinceStart();
        const game::GameController* controller = game::GameController::instance.Get();
        // Health above zero means a win; a missing controller reads as a loss.
        Note(controller && controller->currentHealth > 0 ? "match won" : "match lost");
    }
}

void MatchSession::Note(const std::string& what) {
    char at[32];
    std::snprintf(at, sizeof at, "%7.2f s  ", static_cast<double>(m_engine.GetTime().SinceStart()));
    m_journal.push_back(at + what);
}

// Call it after the final AfterFrame, which stores the end time and frame printed here.
void MatchSession::PrintSummary(std::ostream& out) const {
    if (!m_started) {
        out << "result: none (the run stopped before the match scene was loaded)\n";
        return;
    }
    const game::GameController* controller = game::GameController::instance.Get();
    const int total = m_totalEnemies;
    const int waves = m_waveCount;
    // For example, 20 gone with 12 killed and 5 removed by the loss leaves 3 that reached the
    // goal.
    const int gone = controller ? controller->totalKills : 0;
    // Deaths count every enemy gone; on a loss the enemy that took the last health point is
    // counted both by the goal and by the loss, and so drops out of the difference once.
    const int atGoal = gone - m_kills - m_removedAtLoss;
    out << "waves: " << m_wavesStarted << " of " << waves << " started, " << m_wavesCleared << " cleared\n";
    out << "enemies: " << total << " in the level, " << m_kills << " killed, " << atGoal
        << " reached the goal";
    if (m_removedAtLoss > 0) out << ", " << m_removedAtLoss << " removed by the loss";
    out << "; most alive at once: " << m_peakEnemies << " (frame " << m_peakFrame << ")\n";
    // The -1 that means no coin change yet is printed as 0.
    out << "coins: " << (m_startingCoins < 0 ? 0 : m_startingCoins) << " at the start, " << m_coinsEarned
        << " earned, " << m_coinsSpent << " spent on towers, " << m_coins << " at the end\n";
    if (controller) out << "health: " << controller->currentHealth << " of " << controller->maxHealth << "\n";
    char time[32];
    std::snprintf(time, sizeof time, "%.2f", static_cast<double>(m_endTime));
    if (!Ended()) {
        out << "result: none yet (the match was still going when the run stopped)\n";
    } else if (controller && controller->currentHealth > 0) {
        out << "result: win, " << controller->levelScore << " star"
            << (controller->levelScore == 1 ? "" : "s") << ", at " << time << " s (frame " << m_endFrame
            << ")\n";
    } else {
        out << "result: loss at " << time << " s (frame " << m_endFrame << ")\n";
    }
}

}  // namespace app
