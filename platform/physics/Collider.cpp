/*
 * Keeps a collider's fields and the physics world in step. OnEnable looks up the engine's Physics
 * module and registers; from then until OnDisable, m_physics is set and the shape setters pass
 * changes on through ShapeChanged. While it is null they only store the value, and the next
 * registration builds the shape from the fields.
 */
#include "platform/physics/Collider.h"

#include "platform/physics/Physics.h"

namespace engine {

ENGINE_DEFINE_TYPE(Collider)
ENGINE_DEFINE_TYPE(BoxCollider)
ENGINE_DEFINE_TYPE(SphereCollider)
ENGINE_DEFINE_TYPE(CapsuleCollider)

const EnumInfo& DescribeEnum(CapsuleAxis) {
    static const EnumInfo info{"CapsuleAxis", {{"X", 0}, {"Y", 1}, {"Z", 2}}};
    return info;
}

void Collider::Describe(TypeBuilder<Collider>& t) {
    t.Field("isTrigger", &Collider::m_isTrigger).Field("center", &Collider::m_center);
}

void Collider::OnEnable() {
    m_physics = &Owner().GetWorld().GetEngine().Module<Physics>();
    m_physics->Register(*this);
}

void Collider::OnDisable() {
    // Null here if the physics world was destroyed first, as its destructor clears this pointer.
    if (m_physics) m_physics->Unregister(*this);
    m_physics = nullptr;
}

void Collider::SetTrigger(bool trigger) {
    if (m_isTrigger == trigger) return;
    m_isTrigger = trigger;
    if (Physics* physics = m_physics; physics && IsRegistered()) {
        // The world copies the trigger flag only on registration, so a new value needs a fresh
        // one.
        physics->Unregister(*this);
        physics->Register(*this);
    }
}

void Collider::SetCenter(Vec3 center) {
    m_center = center;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    if (m_physics) m_physics->Changed(*this);
}

KinematicBody* Collider::Body() const { return m_physics ? m_physics->BodyOf(*this) : nullptr; }

void BoxCollider::Describe(TypeBuilder<BoxCollider>& t) { t.Field("size", &BoxCollider::m_size); }

void BoxCollider::SetSize(Vec3 size) {
    m_size = size;
    ShapeChanged();
}

void SphereCollider::Describe(TypeBuilder<SphereCollider>& t) {
    t.Field("radius", &SphereCollider::m_radius);
}

void SphereCollider::SetRadius(float radius) {
    m_radius = radius;
    ShapeChanged();
}

void CapsuleCollider::Describe(TypeBuilder<CapsuleCollider>& t) {
    t.Field("radius", &CapsuleCollider::m_radius)
        .Field("height", &CapsuleCollider::m_height)
        .Field("axis", &CapsuleCollider::m_axis);
}

void CapsuleCollider::SetRadius(float radius) {
    m_radius = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    // With radius 0.5 and scale 1, height 2 leaves a segment of 1 between the cap centres; height
    // 0.8 leaves 0, a sphere.
    m_height = height;
    ShapeChanged();
}

void CapsuleCollider::SetAxis(CapsuleAxis axis) {
    m_axis = axis;
    ShapeChanged();
}

}  // namespace engine
