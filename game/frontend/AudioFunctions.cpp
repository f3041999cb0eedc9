/*
 * Plays one-shot sounds on temporary objects, either directly or through a group of a shared
 * mixer. Both play calls turn away an unusable clip before creating anything, then set up a new
 * source and pass it to one helper that places it, starts it and schedules its object's
 * destruction. The routed call reads a static mixer slot that a component's start hook fills, so a
 * sound asked for before that hook has run plays without a group.
 */
#include "game/frontend/AudioFunctions.h"

#include <string>

namespace game {

ENGINE_DEFINE_TYPE(AudioFunctions)

engine::Ref<engine::AudioMixer> AudioFunctions::mixer;

namespace {

// Tests the frame count as well as the pointer, since an empty clip would otherwise cost an object
// that makes no sound.
bool CanPlay(const engine::AudioClip* clip) {
    if (clip && clip->Frames() > 0) return true;
    engine::log::Warning(clip ? "AudioFunctions: clip '" + clip->GetName() +
                                    "' holds no samples; nothing is played"
                              : std::string("AudioFunctions: no clip to play; nothing is played"));
    return false;
}

// Callers set the group, pitch, blend and volume before this call, so that they already hold when
// playback starts.
void PlayAndExpire(engine::AudioSource& source, engine::AudioClip& clip, engine::Vec3 position) {
    source.GetTransform().SetPosition(position);
    source.clip = &clip;
    source.Play();
    // The clip's stored length, whatever the pitch.
    source.Owner().GetWorld().Destroy(source.Owner(), clip.Length());
}

}  // namespace

void AudioFunctions::Describe(engine::TypeBuilder<AudioFunctions>& t) {
    t.Field("audioMixer", &AudioFunctions::audioMixer);
}

// A component whose audioMixer is empty clears the slot for everyone.
void AudioFunctions::OnStart() { mixer = audioMixer; }

engine::AudioSource* AudioFunctions::CreateAudioSource() {
    engine::SceneObject& object = engine::Engine::Get().GetWorld().CreateObject("TempAudio");
    return &object.AddComponent<engine::AudioSource>();
}

engine::AudioSource* AudioFunctions::PlayClipAtPosition(engine::AudioClip* clip, engine::Vec3 position) {
    if (!CanPlay(clip)) return nullptr;
    engine::AudioSource* source = CreateAudioSource();
    PlayAndExpire(*source, *clip, position);
    return source;
}

engine::AudioSource* AudioFunctions::PlayClipAtPosition(engine::AudioClip* clip, engine::Vec3 position,
                                                        std::string_view mixerGroup,
                                                        std::span<const float> options) {
    if (!CanPlay(clip)) return nullptr;
    engine::AudioSource* source = CreateAudioSource();
    if (engine::AudioMixer* published = mixer.Get()) {
        const std::vector<engine::AudioMixerGroup*> groups = published->FindMatchingGroups(mixerGroup);
        if (!groups.empty()) {
            source->outputGroup = groups.front();
        } else {
            engine::log::Warning("AudioFunctions: mixer '" + published->GetName() +
                                 "' has no group matching '" + std::string(mixerGroup) + "'; '" +
                                 clip->GetName() + "' plays without a group");
        }
    } else {
        engine::log::Warning("AudioFunctions: no mixer published yet; '" + clip->GetName() +
                             "' plays without a group");
    }
    // Each size test guards its own index: options of {1.2, 0} set pitch 1.2 and spatial blend 0
    // and leave the volume as the source was created.
    if (options.size() >= 1) source->pitch = options[0];
    if (options.size() >= 2) source->spatialBlend = options[1];
    if (options.size() >= 3) source->volume = options[2];
    PlayAndExpire(*source, *clip, position);
    return source;
}

}  // namespace game
