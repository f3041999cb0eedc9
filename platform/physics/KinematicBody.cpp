#include "platform/physics/KinematicBody.h"

#include "platform/physics/Physics.h"

namespace engine {

ENGINE_DEFINE_TYPE(KinematicBody)

void KinematicBody::Describe(TypeBuilder<KinematicBody>& t) {
    // Bodies are enabled before the colliders of the same batch (a clone, a scene), so that
    // those find their body when they join instead of being moved over to it afterwards.
    t.ExecutionOrder(-1000000);
}

void KinematicBody::OnEnable() {
    m_physics = &Owner().GetWorld().GetEngine().Module<Physics>();
    m_physics->RegisterBody(*this);
}

void KinematicBody::OnDisable() {
    if (m_physics) m_physics->UnregisterBody(*this);
    m_physics = nullptr;
    m_position.reset();
    m_rotation.reset();
}

}  // namespace engine
