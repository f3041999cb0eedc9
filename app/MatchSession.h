#pragma once
// The match as the executables see it: whenever the match scene is loaded (the menu loads it
// with the picked level), follow what happens (waves, kills, coins, health, the result) and
// print it; runs without a person also let the scripted player build towers in it. It never
// chooses the level.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "game/autoplay/AutoPlayer.h"

namespace engine {
class Engine;
}

namespace app {

/// One played match, followed from outside the scene. Create it on the engine's thread after
/// the engine; it must not outlive the engine.
class MatchSession {
public:
    explicit MatchSession(engine::Engine& engine);
    ~MatchSession();
    MatchSession(const MatchSession&) = delete;
    MatchSession& operator=(const MatchSession&) = delete;

    /// Whether the match scene was loaded since this session began.
    bool Started() const { return m_started; }
    /// Frame counter of the frame that loaded the match scene (0 before).
    std::uint64_t StartFrame() const { return m_startFrame; }

    /// Every match this session follows from now on is played by the greedy autoplayer (runs
    /// without a person: headless and offscreen); a fresh player starts whenever the match scene
    /// is loaded. Its presses go to the scripted input.
    void PlayScripted() { m_playScripted = true; }
    /// Leaves the matches to the person again: the autoplayer playing now stops, with the
    /// pointer released, and none starts with the next match.
    void StopScripted();
    /// Call before every frame: the scripted player's input for it (none before the match).
    void BeforeFrame();

    /// True once the controller has run game over (won or lost).
    bool Ended() const;
    /// Frame counter of the frame in which the match ended (0 while it goes on).
    std::uint64_t EndFrame() const { return m_endFrame; }
    /// Call after every frame: notices the end of the match and the busiest moment.
    void AfterFrame();
    /// Enemies alive after the last frame.
    int EnemiesAlive() const;
    /// Most enemies alive after any frame so far, and the first frame that had them.
    int PeakEnemies() const { return m_peakEnemies; }
    std::uint64_t PeakFrame() const { return m_peakFrame; }

    /// What happened, in order, with the scaled time of each event ("  5.00 s  wave 1/5 started").
    const std::vector<std::string>& Journal() const { return m_journal; }
    /// One line each for waves, enemies, coins, health and the result; the same for the same seed.
    void PrintSummary(std::ostream& out) const;

private:
    /// The match scene's creation hooks have run, its start hooks not yet: listen to it.
    void Attach();
    void Note(const std::string& what);

    engine::Engine& m_engine;
    std::unique_ptr<game::AutoPlayer> m_player;
    std::size_t m_playerLines = 0;  // journal lines of the player already noted
    std::vector<std::string> m_journal;
    std::uint64_t m_coinsHandler = 0;
    std::uint64_t m_sceneHandler = 0;
    bool m_started = false;
    bool m_playScripted = false;
    int m_startingCoins = -1;  // the first coin change is the level's starting credit
    int m_coins = 0;
    int m_kills = 0;  // rewards paid: every coin increase after the starting credit
    int m_coinsEarned = 0;
    int m_coinsSpent = 0;
    int m_removedAtLoss = 0;  // enemies alive when the lost match removed them
    int m_totalEnemies = 0;   // kept from the spawner, which a lost match removes
    int m_waveCount = 0;
    int m_wavesStarted = 0;
    int m_wavesCleared = 0;
    int m_peakEnemies = 0;
    std::uint64_t m_startFrame = 0;
    std::uint64_t m_peakFrame = 0;
    std::uint64_t m_endFrame = 0;
    float m_endTime = 0;
};

}  // namespace app
