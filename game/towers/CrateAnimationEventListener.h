#pragma once
// Sits on the crate template's root beside its animation state machine. The drop animation calls
// OnCrateLanded when the crate touches down: the main camera shakes, the landing sound plays and
// the landing effect is cloned. A closing crate plays the drop backwards and passes the same
// event: while the animation runs backwards nothing happens.
#include "platform/audio/Audio.h"
#include "platform/core/Core.h"

namespace game {

class CrateAnimationEventListener : public engine::Component {
    ENGINE_COMPONENT(CrateAnimationEventListener, engine::Component)
public:
    engine::Ref<engine::AudioClip> landSFX;    // the landing sound
    engine::Ref<engine::SceneObject> landVFX;  // the landing effect template (not removed here)

    // The camera shake on landing.
    static constexpr float kShakePositionDuration = 0.75f;
    static constexpr float kShakePositionStrength = 0.15f;
    static constexpr int kShakePositionVibrato = 15;
    static constexpr float kShakeRotationDuration = 1;
    static constexpr float kShakeRotationStrength = 0.1f;
    static constexpr int kShakeRotationVibrato = 5;
    static constexpr float kShakeRandomness = 90;

    void OnCrateLanded();

    void OnStart() override;

    static void Describe(engine::TypeBuilder<CrateAnimationEventListener>& t);

private:
    void ShakeCamera();

    engine::Ref<engine::AudioSource> audioSource;
};

}  // namespace game
