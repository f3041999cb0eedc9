/*
 * Turns trigger-volume events into the animation boolean "IsOpen". Stay events set it again and
 * again, an exit event clears it, and both count only for objects that carry a PathTraveler.
 * OpenToll and CloseToll are also registered as operations, and without an animator they do
 * nothing.
 */
#include "game/enemies/TollClip.h"

#include "game/enemies/PathTraveler.h"

namespace game {
using namespace engine;

ENGINE_DEFINE_TYPE(TollClip)

void TollClip::Describe(TypeBuilder<TollClip>& t) {
    t.Operation("OpenToll", &TollClip::OpenToll).Operation("CloseToll", &TollClip::CloseToll);
}

void TollClip::OnStart() { m_Animator = GetComponent<AnimationStateMachine>(); }

void TollClip::OpenToll() {
    if (AnimationStateMachine* animator = m_Animator.Get()) animator->SetBool("IsOpen", true);
}

void TollClip::CloseToll() {
    if (AnimationStateMachine* animator = m_Animator.Get()) animator->SetBool("IsOpen", false);
}

// Only the enemy's root collider counts: the sensor child carries no traveler.
void TollClip::OnVolumeStay(Collider& other) {
    if (other.Owner().GetComponent<PathTraveler>()) OpenToll();
}

void TollClip::OnVolumeExit(Collider& other) {
    if (other.Owner().GetComponent<PathTraveler>()) CloseToll();
}

}  // namespace game
