/*
 * Moves the progress record between memory and the key-value store as JSON text. Load has
 * ReadRecord turn the text into a record and passes through Save when the store was empty or the
 * text damaged, so on those paths onDataSaved is raised before onDataLoaded.
 */
#include "game/frontend/SaveManager.h"

#include <nlohmann/json.hpp>

#include "platform/json/Json.h"
#include "platform/store/Store.h"

namespace game {

ENGINE_DEFINE_TYPE(SaveManager)

engine::Ref<SaveManager> SaveManager::instance;

void SaveManager::Describe(engine::TypeBuilder<SaveManager>& t) {
    t.Field("onDataSaved", &SaveManager::onDataSaved)
        .Field("onDataLoaded", &SaveManager::onDataLoaded)
        .Operation("Save", &SaveManager::Save)
        .Operation("Load", &SaveManager::Load);
}

void SaveManager::OnCreate() {
    SaveManager* live = instance.Get();
    if (live && live != this) {
        Owner().GetWorld().Destroy(*this);
    } else {
        instance = this;
        Owner().GetWorld().KeepAcrossLoads(Owner());
    }
    Load();
}

void SaveManager::Save() {
    engine::Store& store = engine::Store::Default();
    store.SetString(kSaveKey, engine::ToJson(saveData));
    store.Flush();
    onDataSaved.Invoke();
}

void SaveManager::Load() {
    engine::Store& store = engine::Store::Default();
    const std::string text = store.GetString(kSaveKey);
    // Parsing fills a fresh record, not saveData, so members absent from the text get defaults
    // rather than the values now in memory.
    SaveData record;
    bool save = text.empty();  // a first start: the defaults are stored at once
    std::string why;
    if (!save && !ReadRecord(text, record, why)) {
        // Has to come before the Save below, which replaces the text under the main key.
        store.SetString(kUnreadableKey, text);
        engine::log::Warning("SaveManager: the stored record cannot be read whole (" + why +
                             "); its text is kept under \"" + kUnreadableKey +
                             "\", the rest of it takes the defaults");
        save = true;
    }
    // Assigned before Save, which writes saveData and not the local record.
    saveData = record;
    if (save) Save();
    onDataLoaded.Invoke();
    engine::log::Warning("SaveManager Loaded");
}

bool SaveManager::ReadRecord(const std::string& text, SaveData& record, std::string& why) {
    bool whole = true;
    if (engine::JsonStatus status = engine::FromJsonOverwrite(text, record); !status) {
        // Keep what can be read: each member on its own, so one of the wrong kind costs only itself.
        whole = false;
        why = status.Reason();
        // With exceptions off, text that is not JSON gives a discarded value, which is no object,
        // so the loop is skipped.
        const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
        if (parsed.is_object()) {
            for (const auto& [name, value] : parsed.items()) {
                nlohmann::json one = nlohmann::json::object();
                one[name] = value;
                (void)engine::FromJsonOverwrite(
                    one.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), record);
            }
        }
    }
    // Leaves `whole` alone: a negative level by itself causes no warning and no rewrite.
    if (record.lastUnlockedLevel < 0) record.lastUnlockedLevel = 0;
    return whole;
}

}  // namespace game
