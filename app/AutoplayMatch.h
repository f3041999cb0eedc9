#pragma once
// One match of an autoplay run or a replay, on an engine of its own: played by the bot, whose
// presses are kept, or by recorded presses fed back at their frames.
#include <string>
#include <vector>

#include "app/MatchTally.h"
#include "app/ReplayFile.h"
#include "game/autoplay/AutoPlayer.h"

namespace app {

struct MatchSetup {
    int level = 1;
    std::uint64_t seed = 1;
    game::AutoPlayer::Strategy strategy = game::AutoPlayer::Strategy::Greedy;
    const ReplayMatch* replay = nullptr;  // play these presses back instead of the bot
    int frameCap = 0;
};

/// Plays the match. False, with the reason and the exit code, when it could not be played.
/// `recorded` gets the level, seed, starting save record, frames and every press.
bool PlayMatch(const MatchSetup& setup, MatchResult& result, ReplayMatch& recorded, std::string& error,
               int& code);

}  // namespace app
