#pragma once
// AudioManager: one-call sound playback. Play makes a scene object with an audio source for a
// clip, applies the options, starts it and can call back once the sound has ended.
//
//   auto options = std::make_shared<AudioManager::AudioPlayOptions>();
//   options->position = hit.point;
//   options->blend = 1;
//   options->callback = [] { NextLine(); };
//   AudioManager::Play(clip, options);
//
// Every source Play makes is listed in `audioSources`. Once the manager component exists (it is
// made by the first Play with a callback), the pitch of every listed source follows the time
// scale at each physics step where the scale has changed, replacing the pitch of the options;
// at time scale 0 there are no physics steps, so sounds keep their pitch while the game is paused.
// Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/core/Core.h"

namespace DorvanTools {

class AudioManager : public engine::Component {
    ENGINE_COMPONENT(AudioManager, engine::Component)
public:
    class AudioPlayOptions {
    public:
        engine::Vec3 position{0, 0, 0};  // world position of the sound object
        int priority = 128;              // of the audio source (0 highest)
        /// Seconds (scaled) until the sound object is destroyed; 0: the clip's length for a sound
        /// that does not loop (Play writes it here), never for a looping one.
        float destroyTime = 0;
        float volume = 1;                         // source volume
        float pitch = 1;                          // source pitch
        float blend = 0;                          // spatial blend: 0 flat, 1 fully positioned
        float startTime = 0;                      // real seconds before playback starts
        bool loop = false;                        // the source loops
        engine::Ref<engine::SceneObject> parent;  // parent of the sound object (its transform)
        std::function<void()> callback;           // called once the sound has ended
    };

    /// The manager component; reads empty until a sound with a callback is played, and once its
    /// engine is gone.
    static engine::Ref<AudioManager> instance;
    /// Sources made by Play, in order of creation. Entries whose objects are gone read empty;
    /// every reader skips them.
    static std::vector<engine::Ref<engine::AudioSource>> audioSources;
    /// The time scale last applied to the listed sources' pitch.
    float lastTimeScale = 1;

    /// Plays `clip` with `audioOptions` (null: the defaults) on a new object named after the clip
    /// and returns its source; logs "No Audio Clip Given" and returns null without a clip. A
    /// non-looping sound's `destroyTime` of 0 is replaced by the clip's length in the options
    /// object itself.
    static engine::AudioSource* Play(engine::Ref<engine::AudioClip> clip,
                                     std::shared_ptr<AudioPlayOptions> audioOptions = nullptr);
    /// Live listed sources that loop, in list order.
    static std::vector<engine::AudioSource*> GetLoopAudioSources();
    /// Live listed sources that do not loop, in list order.
    static std::vector<engine::AudioSource*> GetNoneLoopAudioSources();

    void OnPhysics() override;

    // No authored fields: lastTimeScale is run-time state.
    static void Describe(engine::TypeBuilder<AudioManager>&) {}

private:
    static AudioManager& Instance();
    engine::Routine InvokeSoundEndCallback(engine::Ref<engine::AudioSource> sound,
                                           std::function<void()> callback);
};

}  // namespace DorvanTools
