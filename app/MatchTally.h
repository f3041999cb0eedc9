#pragma once
// The referee of an autoplay or replay match: follows the match scene from outside and counts
// what a result line reports (result, stars, health, coins, towers built, upgrades, sales, the
// match time) and the health and coins at the start of every wave. It reads the match freely;
// the player it watches never does.
#include <cstdint>
#include <string>
#include <vector>

#include "game/towers/TurretSlot.h"
#include "platform/core/Core.h"

namespace app {

struct WaveSample {
    int wave = 0;  // from 1; the sample is taken as the wave starts
    int health = 0;
    int coins = 0;
};

struct MatchResult {
    int level = 0;
    std::uint64_t seed = 0;
    bool started = false;  // the match scene was loaded
    bool ended = false;
    bool won = false;
    int stars = 0;
    int health = 0, maxHealth = 0;
    int coins = 0;
    int built = 0, upgrades = 0, sales = 0;
    double time = 0;  // match seconds (scaled) at the end, or when the run stopped
    std::uint64_t frames = 0;
    std::vector<WaveSample> waves;

    /// One line: level, seed, result, stars, health, coins, towers built, upgrades, sales, time.
    std::string Line() const;
};

class MatchTally {
public:
    explicit MatchTally(engine::Engine& engine);
    ~MatchTally();
    MatchTally(const MatchTally&) = delete;
    MatchTally& operator=(const MatchTally&) = delete;

    /// Call after every frame.
    void AfterFrame();
    bool Ended() const { return m_result.ended; }
    /// What happened so far.
    const MatchResult& Result() const { return m_result; }

private:
    void Attach();
    void Sample();
    int Coins() const;

    struct SlotState {
        engine::Ref<game::TurretSlot> slot;
        const void* tower;  // the tower standing on it, null when empty
    };
    engine::Engine& m_engine;
    std::uint64_t m_sceneHandler = 0;
    std::vector<SlotState> m_slots;
    MatchResult m_result;
};

}  // namespace app
