/*
 * Looks for a missing parent in each frame hook and then schedules the object's destruction, with
 * a flag to do so once.
 */
#include "game/frontend/AudioPlayer.h"

namespace game {

ENGINE_DEFINE_TYPE(AudioPlayer)

void AudioPlayer::Describe(engine::TypeBuilder<AudioPlayer>& t) {
    t.Check([](const AudioPlayer& player, engine::CheckReport& report) {
        if (!player.GetComponent<engine::AudioSource>())
            report.Add("AudioPlayer", "needs an AudioSource on the same object");
    });
}

void AudioPlayer::OnStart() { audioSource = GetComponent<engine::AudioSource>(); }

void AudioPlayer::OnFrame() {
    if (GetTransform().Parent() || calledDestroy) return;
    // Stays set, so gaining a parent later does not withdraw the destruction here.
    calledDestroy = true;
    Owner().GetWorld().Destroy(Owner(), kLingerSeconds);
}

}  // namespace game
