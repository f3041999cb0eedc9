#pragma once
// Kinematic bodies: objects moved by requests that the physics step carries out.
//
// A move or rotate request names the world pose the body reaches in the coming physics step;
// a later request of the same kind before that step replaces the earlier one. The step sets
// the object's transform (step 1 of the physics step, right after the physics hooks), so the
// overlaps found in that step see the new pose. Requests made while the body is switched off
// are dropped, and switching it off drops pending ones. Colliders on the body's object and
// below it (up to the next body) belong to it: their trigger hooks also reach the body's
// object, and colliders of one body never report overlaps with each other.
#include <optional>

#include "platform/core/Core.h"

namespace engine {

class Physics;

class KinematicBody final : public Component {
    ENGINE_COMPONENT(KinematicBody, Component)
public:
    // Inline, as the reads below: walkers request a move from every physics hook.
    /// Requests the world position `position` for the coming physics step.
    void MoveTo(Vec3 position) {
        if (m_physics) m_position = position;
    }
    /// Requests the world rotation `rotation` for the coming physics step.
    void RotateTo(Quat rotation) {
        if (m_physics) m_rotation = rotation.Normalized();
    }
    /// The requests not yet carried out.
    std::optional<Vec3> PendingPosition() const { return m_position; }
    std::optional<Quat> PendingRotation() const { return m_rotation; }

    /// Current world placement of the body's object.
    Vec3 Position() const { return Owner().GetTransform().Position(); }
    Quat Rotation() const { return Owner().GetTransform().Rotation(); }

    static void Describe(TypeBuilder<KinematicBody>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;

    std::optional<Vec3> m_position;
    std::optional<Quat> m_rotation;
    Physics* m_physics = nullptr;  // set while registered
};

}  // namespace engine
