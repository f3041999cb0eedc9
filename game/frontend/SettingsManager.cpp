#include "game/frontend/SettingsManager.h"

namespace game {

ENGINE_DEFINE_TYPE(SettingsManager)

engine::Ref<SettingsManager> SettingsManager::instance;

void SettingsManager::Describe(engine::TypeBuilder<SettingsManager>& t) {
    t.Field("audioMixer", &SettingsManager::audioMixer)
        .Field("music", &SettingsManager::music)
        .Field("onSettingsLoaded", &SettingsManager::onSettingsLoaded)
        .Operation("LoadSettings", &SettingsManager::LoadSettings);
}

void SettingsManager::OnCreate() { instance = this; }

void SettingsManager::LoadSettings() { onSettingsLoaded.Invoke(); }
void SettingsManager::ToggleMusic() {}
void SettingsManager::ToggleSound() {}
void SettingsManager::OnDestroy() {}
SaveData* SettingsManager::Record() { return nullptr; }
void SettingsManager::ApplyMusic(bool) {}
void SettingsManager::ApplySound(bool) {}

}  // namespace game
