#pragma once
// The best score (1 to 3 stars) of every won level, for the menu's level entries. Kept apart from
// the progress record, under its own store key "LevelStars", as compact JSON that maps level
// numbers to stars: {"1":3,"2":1}. A level never won has 0 stars.
//
// Stored text that cannot be read is never thrown away: it is copied under
// "LevelStars.unreadable" (one warning says why) and the stars that read are kept; the next
// better score writes the mended map.
#include <cstdint>
#include <map>
#include <string>

namespace game {

class LevelStars {
public:
    static constexpr const char* kStoreKey = "LevelStars";
    static constexpr const char* kUnreadableKey = "LevelStars.unreadable";
    static constexpr int kMaxStars = 3;

    /// The best stars of `level` read from the store (0 for a level never won).
    static int Best(std::int32_t level);
    /// Keeps `stars` (clamped to 1..3) as the level's best when it beats the stored best, and
    /// then flushes the store. True when it was kept.
    static bool Record(std::int32_t level, int stars);

private:
    static std::map<std::int32_t, int> ReadAll();
};

}  // namespace game
