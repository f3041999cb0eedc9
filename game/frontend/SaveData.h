#pragma once
// The player's progress record, kept as compact JSON under the store key "SaveData":
//   {"gamesPlayed":0,"lastUnlockedLevel":0,"musicOn":true,"soundOn":true}
// The members are written in the order of the fields below.
#include <cstdint>

#include "platform/core/Core.h"

namespace game {

struct SaveData {
    ENGINE_RECORD(SaveData)
public:
    std::int32_t gamesPlayed = 0;        // stored with the record; nothing in the game changes it
    std::int32_t lastUnlockedLevel = 0;  // highest level number won; 0 before the first win
    bool musicOn = true;
    bool soundOn = true;

    bool operator==(const SaveData&) const = default;

    static void Describe(engine::TypeBuilder<SaveData>& t);
};

}  // namespace game
