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

void SettingsManager::LoadSettings() {
    // No save record to read the switches from yet: nothing to apply, nothing loaded.
}

}  // namespace game
