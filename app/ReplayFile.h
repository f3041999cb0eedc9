#pragma once
// A recorded autoplay run: the content it was played on, and per match the level, the seed, the
// save record the store started with and every pointer event with its frame. Stored as JSON:
//   {"replay": "tollkeep", "version": 1, "content": "fnv1a64:…", "strategy": "greedy",
//    "matches": [{"level": 1, "seed": 3, "save": "", "frames": 6585,
//                 "events": [[12, "click", 640, 312.5], …]}]}
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "game/autoplay/InputTape.h"

namespace app {

struct ReplayMatch {
    int level = 1;
    std::uint64_t seed = 1;
    std::string save;          // the store's "SaveData" text at the start ("" when it had none)
    std::uint64_t frames = 0;  // frames the match ran
    std::vector<game::PointerEvent> events;
};

struct Replay {
    std::string content;  // ContentHash of the assets it was recorded on
    std::string strategy;
    std::vector<ReplayMatch> matches;
};

/// A hash of every file under the asset root (names and bytes, in name order): a replay plays
/// back only on the content it was recorded on.
std::string ContentHash(const std::filesystem::path& root);

std::string ReplayText(const Replay& replay);
/// False, with the reason, for text that is not a well-formed replay.
bool ParseReplay(std::string_view text, Replay& out, std::string& error);

bool WriteReplayFile(const std::filesystem::path& file, const Replay& replay, std::string& error);
bool ReadReplayFile(const std::filesystem::path& file, Replay& out, std::string& error);

/// Limits a replay's numbers are held to.
inline constexpr std::uint64_t kMaxReplayFrames = 60ULL * 60 * 20;
inline constexpr std::size_t kMaxReplayFileBytes = 64u << 20;

}  // namespace app
