/*
 * Turns a crate's landing event into a camera shake, a sound and a cloned effect. The handler
 * first checks the playback direction of the animator found in its hierarchy and does nothing when
 * it is negative. Camera, audio source and effect are each optional, and a missing one does not
 * hold up the others.
 */
#include "game/towers/CrateAnimationEventListener.h"

#include "platform/anim/Anim.h"
#include "platform/render/Camera.h"
#include "platform/tween/Tweens.h"

namespace game {

ENGINE_DEFINE_TYPE(CrateAnimationEventListener)

void CrateAnimationEventListener::Describe(engine::TypeBuilder<CrateAnimationEventListener>& t) {
    t.Field("landSFX", &CrateAnimationEventListener::landSFX)
        .Field("landVFX", &CrateAnimationEventListener::landVFX)
        .Operation("OnCrateLanded", &CrateAnimationEventListener::OnCrateLanded);
}

void CrateAnimationEventListener::OnStart() { audioSource = GetComponent<engine::AudioSource>(); }

void CrateAnimationEventListener::OnCrateLanded() {
    // Climbs to the topmost parent so that the search covers the whole hierarchy. If no animator
    // is found, the landing counts as a normal one.
    engine::Transform* root = &GetTransform();
    while (root->Parent()) root = root->Parent();
    if (auto* animator = root->Owner().GetComponentInChildren<engine::AnimationStateMachine>())
        if (animator->CurrentStateSpeed() < 0) return;  // a closing crate passing the landing backwards

    ShakeCamera();
    if (engine::AudioSource* source = audioSource.Get()) {
        source->clip = landSFX;
        source->Play();
    }
    if (const engine::SceneObject* effect = landVFX.Get())
        Owner().GetWorld().Clone(*effect, GetTransform().Position(), engine::Quat::Identity());
}

namespace {
engine::ShakeSettings Shake(float duration, float strength, int vibrato) {
    engine::ShakeSettings s;
    s.duration = duration;
    s.strength = strength;
    s.vibrato = vibrato;
    s.randomness = CrateAnimationEventListener::kShakeRandomness;
    s.snapping = false;
    s.fadeOut = true;
    return s;
}
}  // namespace

void CrateAnimationEventListener::ShakeCamera() {
    engine::Camera* camera = engine::Camera::Main(Owner().GetWorld());
    if (!camera) return;
    engine::Tweens& tweens = Owner().GetWorld().GetEngine().Module<engine::Tweens>();
    engine::Transform& t = camera->GetTransform();
    // Ends tweens still running on the camera first, so that crates landing in quick succession do
    // not stack their shakes.
    tweens.CompleteAll(t, false);
    tweens.ShakePosition(t, Shake(kShakePositionDuration, kShakePositionStrength, kShakePositionVibrato));
    tweens.ShakeRotation(t, Shake(kShakeRotationDuration, kShakeRotationStrength, kShakeRotationVibrato));
}

}  // namespace game
