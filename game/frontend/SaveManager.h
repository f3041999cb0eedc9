#pragma once
// Holds the one progress record in memory for the whole run and writes it to the store.
//
// The first save manager becomes `instance` and survives every scene load; a later one (a second
// start-up scene, say) still loads the stored record into its own `saveData` and raises its own
// onDataLoaded, then removes its component, leaving the first one untouched.
//
// Stored text that cannot be read is never thrown away: it is copied under "SaveData.unreadable"
// (replacing an older copy), one warning says why, the members that read correctly are kept, the
// rest take their defaults, and the mended record is saved. Missing members take the defaults;
// a negative lastUnlockedLevel reads as 0.
#include <string>

#include "game/frontend/SaveData.h"
#include "platform/core/Core.h"

namespace game {

class SaveManager : public engine::Component {
    ENGINE_COMPONENT(SaveManager, engine::Component)
public:
    static constexpr const char* kSaveKey = "SaveData";
    static constexpr const char* kUnreadableKey = "SaveData.unreadable";

    /// The live save manager (the first one created; empty once it is destroyed).
    static engine::Ref<SaveManager> instance;

    SaveData saveData;           // the record everybody reads and changes
    engine::Event onDataSaved;   // after every Save()
    engine::Event onDataLoaded;  // after every Load()

    /// Writes saveData under "SaveData", flushes the store and raises onDataSaved.
    void Save();
    /// Replaces saveData with the stored record (a first start stores the defaults at once),
    /// raises onDataLoaded and logs "SaveManager Loaded".
    void Load();

    void OnCreate() override;

    static void Describe(engine::TypeBuilder<SaveManager>& t);

private:
    /// Reads `text` into `record`; false with `why` when any of it could not be read.
    static bool ReadRecord(const std::string& text, SaveData& record, std::string& why);
};

}  // namespace game
