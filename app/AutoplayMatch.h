#pragma once
// One match of an autoplay run or a replay: played by the bot, whose presses are kept, or by
// recorded presses fed back at their frames.
#include <string>
#include <vector>

#include "app/MatchTally.h"
#include "app/ReplayFile.h"
#include "app/RunDriver.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/autoplay/InputTape.h"

namespace engine {
class Engine;
}

namespace app {

struct MatchSetup {
    int level = 1;
    std::uint64_t seed = 1;
    game::AutoPlayer::Strategy strategy = game::AutoPlayer::Strategy::Greedy;
    const ReplayMatch* replay = nullptr;  // play these presses back instead of the bot
    int frameCap = 0;                     // without a replay; a replay runs its recorded frames
};

/// Plays the match on the engine's scripted input, frame by frame, and referees it.
class MatchDriver final : public RunDriver {
public:
    MatchDriver(engine::Engine& engine, const MatchSetup& setup);
    void BeforeFrame() override;
    void AfterFrame() override;
    bool Done() const override;

    /// Where the menu's presses of a recording run go, so that they are kept too.
    game::InputTape& Tape() { return m_tape; }
    MatchResult Result() const;

private:
    engine::Engine& m_engine;
    MatchSetup m_setup;
    MatchTally m_tally;
    game::InputTape m_tape;
    game::AutoPlayer m_bot;
    std::size_t m_next = 0;  // the replay's next event
};

/// The store a match starts from: the recorded save record for a replay; otherwise a fresh one
/// in memory, unless a data folder was named. Returns the save record it holds.
std::string PrepareStore(const MatchSetup& setup);

/// Plays the match headless on an engine of its own, from the start-up scene through the menu.
/// False, with the reason and the exit code, when it could not be played. `recorded` gets the
/// level, seed, starting save record, frames and every press.
bool PlayMatch(const MatchSetup& setup, MatchResult& result, ReplayMatch& recorded, std::string& error,
               int& code);

}  // namespace app
