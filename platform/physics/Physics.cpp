/*
 * Forwards the engine's frame calls, queries and registrations to one PhysicsWorld, which holds
 * the collision state. The logic kept here is the tap: AfterPhysics samples the pointer, remembers
 * the collider under a press in m_pressed, possibly over many frames, and on release casts again
 * through TapTarget and compares the two.
 */
#include "platform/physics/Physics.h"

#include "platform/physics/PhysicsWorld.h"

namespace engine {

Physics::Physics(Engine& engine) : m_world(std::make_unique<PhysicsWorld>(engine)) {}

// Defined here, where PhysicsWorld is complete, because unique_ptr needs the full type to delete
// it.
Physics::~Physics() = default;

Physics& Physics::Get() { return Engine::Get().Module<Physics>(); }

void Physics::PhysicsStep() { m_world->Step(); }

void Physics::AfterPhysics() {
    if (!m_pointerSource) return;
    const TapPointer pointer = m_pointerSource();
    if (!pointer.pressed && !pointer.released) return;
    const bool overInterface = m_overInterface && m_overInterface();
    // A press over the interface stores null, so dragging off it and releasing on a collider does
    // not tap. The press is handled before the release, so both may come in one frame.
    if (pointer.pressed) m_pressed = overInterface ? nullptr : TapTarget(pointer.position);
    if (!pointer.released) return;
    Collider* down = m_pressed.Get();
    m_pressed = nullptr;
    if (!down || overInterface || TapTarget(pointer.position) != down) return;

    SceneObject& object = down->Owner();
    const auto& components = object.Components();
    const std::size_t count = components.size();
    // The count is taken before the loop, so components appended by a hook are not called for this
    // tap; the second test covers a list that shrank.
    for (std::size_t i = 0; i < count && i < components.size(); ++i) {
        Component* c = components[i].get();
        if ((c->Type().HookMask() & kHookTap) && c->IsActiveAndEnabled()) c->OnTap();
    }
}

Collider* Physics::TapTarget(Vec2 pointer) {
    const std::optional<Ray> ray = m_screenRay ? m_screenRay(pointer) : std::nullopt;
    if (!ray) return nullptr;
    SyncTransforms();  // the tap ray must see objects moved outside the physics step too
    // Triggers are included by default, so one in front takes the tap.
    auto hit = CastRay(*ray, std::numeric_limits<float>::infinity(), m_tapLayers);
    return hit ? hit->collider : nullptr;
}

std::optional<RayHit> Physics::CastRay(const Ray& ray, float maxDistance, LayerMask layers,
                                       QueryTriggers triggers) {
    return m_world->CastRay(ray, maxDistance, layers, triggers);
}

std::vector<Collider*> Physics::OverlapSphere(Vec3 center, float radius, LayerMask layers,
                                              QueryTriggers triggers) {
    std::vector<Collider*> out;
    m_world->OverlapSphere(center, radius, out, layers, triggers);
    return out;
}

void Physics::OverlapSphere(Vec3 center, float radius, std::vector<Collider*>& out, LayerMask layers,
                            QueryTriggers triggers) {
    m_world->OverlapSphere(center, radius, out, layers, triggers);
}

void Physics::SyncTransforms() { m_world->Sync(); }

// The reference is to live figures: the next step resets them, and a sync in between adds to
// movedColliders.
const PhysicsStepStats& Physics::LastStepStats() const { return m_world->stats; }
void Physics::SetProfiling(bool on) { m_world->profiling = on; }
int Physics::ColliderCount() const { return m_world->ColliderCount(); }

void Physics::Register(Collider& c) { m_world->Register(c); }
void Physics::Unregister(Collider& c) { m_world->Unregister(c); }
void Physics::Changed(Collider& c) { m_world->MarkShapeChanged(c); }
void Physics::RegisterBody(KinematicBody& b) { m_world->RegisterBody(b); }
void Physics::UnregisterBody(KinematicBody& b) { m_world->UnregisterBody(b); }
KinematicBody* Physics::BodyOf(const Collider& c) const { return m_world->BodyOf(c); }

}  // namespace engine
