#pragma once
// The audio settings of the match scene: applies the saved music and sound switches to the music
// source (enabled or disabled) and the mixer's "SFX" parameter (0 dB or -80 dB), and flips them
// for the HUD's audio buttons. The music switch is saved at once; the sound switch reaches the
// store with the next save of the record.
//
// Without a save manager (a match scene opened on its own) there is nothing to apply: one warning
// is logged, the sources stay as authored, and onSettingsLoaded is still raised.
#include "game/frontend/SaveManager.h"
#include "platform/audio/Audio.h"
#include "platform/core/Core.h"

namespace game {

class SettingsManager : public engine::Component {
    ENGINE_COMPONENT(SettingsManager, engine::Component)
public:
    static constexpr const char* kSfxParameter = "SFX";
    static constexpr float kSoundOnDecibels = 0.0f;
    static constexpr float kSoundOffDecibels = -80.0f;

    /// The newest settings manager (set in its creation hook; empty once it is destroyed).
    static engine::Ref<SettingsManager> instance;

    engine::Ref<engine::AudioMixer> audioMixer;  // exposes "SFX"
    engine::Ref<engine::AudioSource> music;
    engine::Event onSettingsLoaded;  // at the end of every LoadSettings

    /// Applies both saved switches and raises onSettingsLoaded.
    void LoadSettings();
    /// Flips musicOn, saves the record and enables or disables the music source.
    void ToggleMusic();
    /// Flips soundOn and writes the matching "SFX" level; does not save.
    void ToggleSound();

    void OnCreate() override;
    void OnDestroy() override;

    static void Describe(engine::TypeBuilder<SettingsManager>& t);

private:
    /// The save manager's record, or null (with one warning per settings manager) when there is
    /// no save manager.
    SaveData* Record();
    void ApplyMusic(bool on);
    void ApplySound(bool on);

    engine::Ref<SaveManager> m_saveManager;  // whose onDataLoaded we listen to
    engine::Event::ListenerId m_loadedListener = 0;
    bool m_warnedNoSave = false;
};

}  // namespace game
