/*
 * Carries the saved audio switches from the progress record to the music source and the mixer.
 * LoadSettings runs when the save manager raises onDataLoaded or when called directly; the toggles
 * change the shared record in place and apply the new value.
 */
#include "game/frontend/SettingsManager.h"

namespace game {

ENGINE_DEFINE_TYPE(SettingsManager)

engine::Ref<SettingsManager> SettingsManager::instance;

void SettingsManager::Describe(engine::TypeBuilder<SettingsManager>& t) {
    t.Field("audioMixer", &SettingsManager::audioMixer)
        .Field("music", &SettingsManager::music)
        .Field("onSettingsLoaded", &SettingsManager::onSettingsLoaded)
        .Operation("LoadSettings", &SettingsManager::LoadSettings)
        .Operation("ToggleMusic", &SettingsManager::ToggleMusic)
        .Operation("ToggleSound", &SettingsManager::ToggleSound);
}

void SettingsManager::OnCreate() {
    instance = this;
    if (SaveManager* save = SaveManager::instance.Get()) {
        m_saveManager = save;
        // Without a save manager at this point nothing is subscribed, and LoadSettings has to be
        // called directly, as GameController does at match start.
        m_loadedListener = save->onDataLoaded.AddListener([this] { LoadSettings(); }, this);
    }
}

void SettingsManager::OnDestroy() {
    // The save manager survives scene loads and this component may not, so the listener capturing
    // `this` is removed from the very manager it was added to.
    if (SaveManager* save = m_saveManager.Get()) save->onDataLoaded.RemoveListener(m_loadedListener);
    m_saveManager = nullptr;
}

void SettingsManager::LoadSettings() {
    if (const SaveData* data = Record()) {
        ApplyMusic(data->musicOn);
        ApplySound(data->soundOn);
    }
    onSettingsLoaded.Invoke();
}

void SettingsManager::ToggleMusic() {
    SaveData* data = Record();
    if (!data) return;
    data->musicOn = !data->musicOn;
    // Raises onDataSaved while the music source is still in its old state. A non-null record means
    // the instance was found just above.
    SaveManager::instance->Save();
    ApplyMusic(data->musicOn);
}

void SettingsManager::ToggleSound() {
    SaveData* data = Record();
    if (!data) return;
    data->soundOn = !data->soundOn;
    ApplySound(data->soundOn);
}

SaveData* SettingsManager::Record() {
    // Points into the save manager itself, so a change made through it is what the next Save
    // writes.
    if (SaveManager* save = SaveManager::instance.Get()) return &save->saveData;
    if (!m_warnedNoSave) {
        m_warnedNoSave = true;
        engine::log::Warning("SettingsManager on '" + Owner().GetName() +
                             "': there is no SaveManager, so the audio settings stay as authored");
    }
    return nullptr;
}

void SettingsManager::ApplyMusic(bool on) {
    if (engine::AudioSource* source = music.Get()) source->SetEnabled(on);
}

void SettingsManager::ApplySound(bool on) {
    if (engine::AudioMixer* mixer = audioMixer.Get())
        mixer->SetFloat(kSfxParameter, on ? kSoundOnDecibels : kSoundOffDecibels);
}

}  // namespace game
