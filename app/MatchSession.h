#pragma once
// The match as the executables play it: choose the shipped level, load the match scene, follow
// what happens (waves, kills, coins, health, the result) and print it.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "game/autoplay/ScriptedPlayer.h"

namespace engine {
class Engine;
}

namespace app {

inline constexpr const char* kMatchLevel = "levels/level1.json";
inline constexpr const char* kMatchScene = "SampleScene";

/// One played match, followed from outside the scene. Create it on the engine's thread after
/// the engine; it must not outlive the engine.
class MatchSession {
public:
    explicit MatchSession(engine::Engine& engine);
    ~MatchSession();
    MatchSession(const MatchSession&) = delete;
    MatchSession& operator=(const MatchSession&) = delete;

    /// Reads the build list, sets `LevelSelection.loadedLevel` to the shipped level and loads the
    /// match scene now (its creation hooks run; its start hooks run in the next frame). False,
    /// with the reason in `error`, when the level or the scene cannot be read.
    bool Start(std::string& error);

    /// From now on the match is played by the scripted player with the first level's build order
    /// (runs without a person: headless and offscreen). It replaces the input backend.
    void PlayScripted();
    /// Call before every frame: the scripted player's input for it.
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
    void Note(const std::string& what);

    engine::Engine& m_engine;
    std::unique_ptr<game::ScriptedPlayer> m_player;
    std::size_t m_playerLines = 0;  // journal lines of the player already noted
    std::vector<std::string> m_journal;
    std::uint64_t m_coinsHandler = 0;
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
    std::uint64_t m_peakFrame = 0;
    std::uint64_t m_endFrame = 0;
    float m_endTime = 0;
};

}  // namespace app
