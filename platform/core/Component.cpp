/*
 * Forwards a component's name and transform lookups to its owner, its enable changes to the
 * owner's world, and its routines to the current engine's scheduler.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace engine {

const TypeInfo& Component::StaticType() {
    static const TypeInfo info("Component", TypeCategory::Component);
    return info;
}

Component::~Component() = default;

Transform& Component::GetTransform() const { return m_owner->GetTransform(); }

const std::string& Component::GetName() const { return m_owner->GetName(); }

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    if (m_owner) m_owner->TreeChanged();
    // The flag is already stored, so templates, ownerless and destroyed components keep the new
    // value but notify no world.
    if (!m_owner || m_owner->IsTemplate() || m_destroyed) return;
    World& world = m_owner->GetWorld();
    if (enabled) {
        // Before the creation hook has run, enabling only records the flag.
        if (m_owner->ActiveInHierarchy() && m_created) world.NotifyEnable(*this);
    } else {
        world.NotifyDisable(*this);
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (m_destroyed || !m_owner || m_owner->IsTemplate()) return {};
    return Engine::Get().Routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    if (handle.IsValid()) Engine::Get().Routines().Stop(handle.Id());
}

void Component::StopAllRoutines() {
    Engine* engine = Engine::TryGet();
    if (!engine) return;
    // Iterating over a copy keeps the loop valid even if Stop edits m_routines.
    std::vector<std::uint32_t> ids = m_routines;
    for (std::uint32_t id : ids) engine->Routines().Stop(id);
}

}  // namespace engine
