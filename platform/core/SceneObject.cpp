/*
 * Keeps a scene object's place in the hierarchy, its active state and its components in step. A
 * parentless object belongs to one of three world root lists, picked by its template and kept
 * flags; otherwise it belongs to its parent's child list. Detaching reads the current parent and
 * flags to find that list, so it must run before either changes. A switch or a new parent
 * recomputes the active state down the subtree inside a world batch, and changes reach the world
 * except for templates.
 */
#include "platform/core/SceneObject.h"

#include <algorithm>
#include <iterator>

#include "platform/core/Engine.h"
#include "platform/core/World.h"

namespace engine {

const TypeInfo& SceneObject::StaticType() {
    static const TypeInfo info("SceneObject", TypeCategory::SceneObject);
    return info;
}

SceneObject::SceneObject(World& world, std::string name, bool isTemplate)
    : m_world(&world), m_name(std::move(name)), m_isTemplate(isTemplate) {}

SceneObject::~SceneObject() = default;

SceneObject* SceneObject::ParentObject() const {
    return m_transform.Parent() ? &m_transform.Parent()->Owner() : nullptr;
}

// Gives -1 for a child, and also for a root missing from the list its flags select.
int SceneObject::RootIndex() const {
    if (m_transform.Parent()) return -1;
    const auto& roots = m_isTemplate        ? m_world->m_templateRoots
                        : m_keptAcrossLoads ? m_world->m_keptRoots
                                            : m_world->m_sceneRoots;
    auto it = std::find(roots.begin(), roots.end(), this);
    return it == roots.end() ? -1 : static_cast<int>(it - roots.begin());
}

void SceneObject::DetachFromParentList() {
    if (Transform* p = m_transform.m_parent) {
        p->Owner().TreeChanged();
        auto& list = p->m_children;
        auto it = std::find(list.begin(), list.end(), &m_transform);
        if (it != list.end()) list.erase(it);
        return;
    }
    auto& roots = m_isTemplate        ? m_world->m_templateRoots
                  : m_keptAcrossLoads ? m_world->m_keptRoots
                                      : m_world->m_sceneRoots;
    // Searched from the back: the roots that go most often (projectiles, effects) are the young
    // ones, listed last among thousands.
    auto it = std::find(roots.rbegin(), roots.rend(), this);
    // A reverse iterator's base() lies one element further on: for B in {A, B, C}, it.base() is C,
    // so stepping once more gives B.
    if (it != roots.rend()) roots.erase(std::next(it).base());
}

void SceneObject::AttachToParentList() {
    if (Transform* p = m_transform.m_parent) {
        p->m_children.push_back(&m_transform);
        p->Owner().TreeChanged();
        // Cleared so that a non-template object detached later joins the scene roots, unless the
        // flag is set again.
        m_keptAcrossLoads = false;
        return;
    }
    if (m_isTemplate) {
        m_world->m_templateRoots.push_back(this);
    } else if (m_keptAcrossLoads) {
        m_world->m_keptRoots.push_back(this);
    } else {
        m_world->m_sceneRoots.push_back(this);
    }
}

void SceneObject::OnParentChanged() {
    m_world->BeginBatch();
    RecomputeActive();
    m_world->EndBatch();
}

void SceneObject::RecomputeActive() {
    SceneObject* parent = ParentObject();
    bool active = m_activeSelf && (parent ? parent->m_activeInHierarchy : true);
    if (active != m_activeInHierarchy) {
        m_activeInHierarchy = active;
        if (!m_isTemplate) {
            if (active) {
                m_world->QueueActivation(*this);
            } else {
                m_world->Deactivate(*this);
            }
        }
    }
    // Children read the flag stored above, so this must come last. It also runs when this object's
    // state did not change.
    for (Transform* c : m_transform.Children()) c->Owner().RecomputeActive();
}

void SceneObject::SetActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    // Moves on even under an inactive ancestor, where the hierarchy state stays the same.
    TreeChanged();
    m_world->BeginBatch();
    RecomputeActive();
    m_world->EndBatch();
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.m_owner = this;
    c.m_sequence = m_world->m_nextSequence++;
    m_components.push_back(std::move(component));
    ComponentsChanged();
    // Owner and sequence are already set when the world receives the component.
    if (!m_isTemplate && m_activeInHierarchy) {
        m_world->BeginBatch();
        m_world->QueueComponent(c);
        m_world->EndBatch();
    }
}

Component* SceneObject::AddComponent(const TypeInfo& type) {
    if (type.Category() != TypeCategory::Component) return nullptr;
    std::unique_ptr<Object> made = type.Create();
    if (!made) return nullptr;
    // The category check above is what makes this downcast valid.
    auto* c = static_cast<Component*>(made.release());
    Attach(std::unique_ptr<Component>(c));
    return c;
}

Component* SceneObject::GetComponent(const TypeInfo& type) const {
    for (const auto& c : m_components)
        if (c->Type().IsA(type)) return c.get();
    return nullptr;
}

}  // namespace engine
