#pragma once
// A toll gate: opens while an enemy stays in its trigger volume and closes when one leaves.
// With two enemies inside, the first one leaving closes it and the other's next stay reopens
// it in the following physics step.
#include "platform/anim/Anim.h"
#include "platform/core/Core.h"
#include "platform/physics/Physics.h"

namespace game {

class TollClip : public engine::Component {
    ENGINE_COMPONENT(TollClip, engine::Component)
public:
    engine::Ref<engine::AnimationStateMachine> m_Animator;  // cached in the start hook

    /// Sets the gate's animation boolean "IsOpen" to true.
    void OpenToll();
    /// Sets the gate's animation boolean "IsOpen" to false.
    void CloseToll();

    void OnStart() override;
    void OnVolumeStay(engine::Collider& other) override;
    void OnVolumeExit(engine::Collider& other) override;

    static void Describe(engine::TypeBuilder<TollClip>& t);
};

}  // namespace game
