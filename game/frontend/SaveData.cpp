/*
 * Registers the record's four members by name with the engine's type description, the names
 * matching those in the stored JSON.
 */
#include "game/frontend/SaveData.h"

namespace game {

ENGINE_DEFINE_TYPE(SaveData)

void SaveData::Describe(engine::TypeBuilder<SaveData>& t) {
    t.Field("gamesPlayed", &SaveData::gamesPlayed)
        .Field("lastUnlockedLevel", &SaveData::lastUnlockedLevel)
        .Field("musicOn", &SaveData::musicOn)
        .Field("soundOn", &SaveData::soundOn);
}

}  // namespace game
