#include "game/frontend/SaveManager.h"

namespace game {

ENGINE_DEFINE_TYPE(SaveManager)

engine::Ref<SaveManager> SaveManager::instance;

void SaveManager::Describe(engine::TypeBuilder<SaveManager>& t) {
    t.Field("onDataSaved", &SaveManager::onDataSaved)
        .Field("onDataLoaded", &SaveManager::onDataLoaded)
        .Operation("Save", &SaveManager::Save)
        .Operation("Load", &SaveManager::Load);
}

void SaveManager::OnCreate() {}
void SaveManager::Save() {}
void SaveManager::Load() {}
bool SaveManager::ReadRecord(const std::string&, SaveData&, std::string&) { return false; }

}  // namespace game
