#pragma once
// Collider components: the shapes that take part in overlaps, ray casts and sphere queries.
//
// A collider follows its object's world transform: the centre is a point in the object's local
// space, the rotation is the object's world rotation, and the object's world scale (the product
// of the local scales up the chain) scales the shape:
//   box      size scaled per axis;
//   sphere   radius scaled by the largest absolute scale component;
//   capsule  height scaled along its axis, radius by the larger of the two other components.
// Negative sizes count as their absolute value. The layer is the object's layer.
//
// A collider takes part while it is enabled and its object is active in the hierarchy. It
// belongs to the nearest enabled KinematicBody on its object or an ancestor (none: it is a
// static collider). Fields are registered for cloning and data files; change them at run time
// through the setters so the physics world sees the change.
#include <cstdint>

#include "platform/core/Core.h"

namespace engine {

class KinematicBody;
class Physics;

class Collider : public Component {
    ENGINE_COMPONENT(Collider, Component)
public:
    enum class Shape : std::uint8_t { Box, Sphere, Capsule };

    virtual Shape ShapeKind() const = 0;

    /// Triggers report overlaps through the trigger hooks; two solid colliders never do.
    bool IsTrigger() const { return m_isTrigger; }
    /// Changing the flag takes the collider out and back in: its current overlaps end (exit
    /// hooks at once) and are found again from the next physics step.
    void SetTrigger(bool trigger);
    /// Centre of the shape in the object's local space (scaled with the object).
    Vec3 Center() const { return m_center; }
    void SetCenter(Vec3 center);

    /// The body this collider belongs to, as of the last physics step or sync; null for a
    /// static collider or one that does not take part.
    KinematicBody* Body() const;
    /// Registered with the physics world (enabled on an active object).
    bool IsRegistered() const { return m_slot >= 0; }

    static void Describe(TypeBuilder<Collider>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;
    /// Tells the physics world that a shape field changed.
    void ShapeChanged();

private:
    friend class Physics;
    friend class PhysicsWorld;

    bool m_isTrigger = false;
    Vec3 m_center;
    int m_slot = -1;               // index in the physics world while registered
    Physics* m_physics = nullptr;  // the world it is registered with
};

/// Axis-aligned box in the object's local space: `size` is the full edge length per axis.
class BoxCollider final : public Collider {
    ENGINE_COMPONENT(BoxCollider, Collider)
public:
    Shape ShapeKind() const override { return Shape::Box; }
    Vec3 Size() const { return m_size; }
    void SetSize(Vec3 size);

    static void Describe(TypeBuilder<BoxCollider>& t);

private:
    Vec3 m_size = Vec3::One();
};

class SphereCollider final : public Collider {
    ENGINE_COMPONENT(SphereCollider, Collider)
public:
    Shape ShapeKind() const override { return Shape::Sphere; }
    float Radius() const { return m_radius; }
    void SetRadius(float radius);

    static void Describe(TypeBuilder<SphereCollider>& t);

private:
    float m_radius = 0.5f;
};

enum class CapsuleAxis : std::uint8_t { X = 0, Y = 1, Z = 2 };
const EnumInfo& DescribeEnum(CapsuleAxis);

/// Capsule along a local axis: `height` is the full length from tip to tip (at least twice
/// the radius; shorter values give a sphere).
class CapsuleCollider final : public Collider {
    ENGINE_COMPONENT(CapsuleCollider, Collider)
public:
    Shape ShapeKind() const override { return Shape::Capsule; }
    float Radius() const { return m_radius; }
    void SetRadius(float radius);
    float Height() const { return m_height; }
    void SetHeight(float height);
    CapsuleAxis Axis() const { return m_axis; }
    void SetAxis(CapsuleAxis axis);

    static void Describe(TypeBuilder<CapsuleCollider>& t);

private:
    float m_radius = 0.5f;
    float m_height = 2.0f;
    CapsuleAxis m_axis = CapsuleAxis::Y;
};

}  // namespace engine
