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

void CrateAnimationEventListener::ShakeCamera() {
    engine::Camera* camera = engine::Camera::Main(Owner().GetWorld());
    if (!camera) return;
    engine::Tweens& tweens = Owner().GetWorld().GetEngine().Module<engine::Tweens>();
    engine::Transform& t = camera->GetTransform();
    tweens.CompleteAll(t, false);
    engine::ShakeSettings position;
    position.duration = kShakePositionDuration;
    position.strength = kShakePositionStrength;
    position.vibrato = kShakePositionVibrato;
    position.randomness = kShakeRandomness;
    position.snapping = false;
    position.fadeOut = true;
    tweens.ShakePosition(t, position);
    engine::ShakeSettings rotation;
    rotation.duration = kShakeRotationDuration;
    rotation.strength = kShakeRotationStrength;
    rotation.vibrato = kShakeRotationVibrato;
    rotation.randomness = kShakeRandomness;
    rotation.fadeOut = true;
    tweens.ShakeRotation(t, rotation);
}

}  // namespace game
