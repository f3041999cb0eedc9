#pragma once
// The audio settings of the match scene: applies the saved music and sound switches to the music
// source and the mixer's "SFX" parameter.
//
// The saved switches live in the save record, which is not part of the game yet: until it is,
// LoadSettings has nothing to apply and leaves the music source and the mixer as authored (and
// raises no settings-loaded event, since nothing was loaded). The toggles come with the record.
#include "platform/audio/Audio.h"
#include "platform/core/Core.h"

namespace game {

class SettingsManager : public engine::Component {
    ENGINE_COMPONENT(SettingsManager, engine::Component)
public:
    /// The newest settings manager (set in its creation hook; empty once it is destroyed).
    static engine::Ref<SettingsManager> instance;

    engine::Ref<engine::AudioMixer> audioMixer;  // exposes "SFX"
    engine::Ref<engine::AudioSource> music;
    engine::Event onSettingsLoaded;

    /// Applies the saved audio switches and raises onSettingsLoaded; see the note above.
    void LoadSettings();

    void OnCreate() override;

    static void Describe(engine::TypeBuilder<SettingsManager>& t);
};

}  // namespace game
