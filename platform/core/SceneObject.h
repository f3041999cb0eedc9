#pragma once
// Scene objects: named nodes of the scene graph with a transform, a tag, a layer, an active
// flag and components.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace engine {

class World;

class SceneObject final : public Object {
public:
    static constexpr TypeCategory kTypeCategory = TypeCategory::SceneObject;
    using Super = void;
    static const TypeInfo& StaticType();
    const TypeInfo& Type() const override { return StaticType(); }

    SceneObject(World& world, std::string name, bool isTemplate);
    ~SceneObject() override;

    const std::string& GetName() const override { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& Tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_tag == tag; }
    int Layer() const { return m_layer; }
    void SetLayer(int layer) {
        if (layer == m_layer) return;
        m_layer = layer;
        s_layerChanges.fetch_add(1, std::memory_order_relaxed);
    }
    /// Counts SetLayer calls that changed a layer, over all objects: whoever caches layers
    /// (the physics queries) looks again when it moves.
    static std::uint32_t LayerChanges() { return s_layerChanges.load(std::memory_order_relaxed); }

    bool ActiveSelf() const { return m_activeSelf; }
    /// Active and every ancestor active. Templates are never active in a hierarchy (their
    /// active chain still decides which components lookups without inactive ones find).
    bool ActiveInHierarchy() const { return m_activeInHierarchy && !m_isTemplate; }
    /// Shows or hides the object; runs enable/disable (and first creation) hooks below it.
    void SetActive(bool active);

    Transform& GetTransform() { return m_transform; }
    const Transform& GetTransform() const { return m_transform; }
    World& GetWorld() const { return *m_world; }
    /// Part of a template held by the asset store: never receives hooks.
    bool IsTemplate() const { return m_isTemplate; }
    /// Destruction was requested for this object or an ancestor.
    bool IsDestroyRequested() const { return m_destroyRequested; }

    /// Adds a component; on an object active in the hierarchy its creation hook runs at once
    /// (deferred to the end of the tree when a scene or clone is being built).
    template <class T>
    T& AddComponent() {
        auto c = std::make_unique<T>();
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    /// Adds a component by registered type; null when the type cannot be created.
    Component* AddComponent(const TypeInfo& type);

    const std::vector<std::unique_ptr<Component>>& Components() const { return m_components; }
    /// Changes whenever a component is added to or removed from this object (for caches).
    std::uint32_t ComponentsVersion() const { return m_componentsVersion; }
    /// Counts component additions and removals over all objects: a cache of what many objects'
    /// components do (the physics' trigger listeners) is still valid while it stands still.
    static std::uint32_t ComponentChanges() { return s_componentChanges.load(std::memory_order_relaxed); }
    /// Changes whenever the tree below and at this object changes shape: a component is added,
    /// removed, switched on or off, an object is switched on or off, a child comes, goes or
    /// changes place among its siblings (for caches of a subtree, such as the interface's
    /// element lists). Placements and field values are not part of it.
    std::uint32_t TreeVersion() const { return m_treeVersion; }

    /// First component of type T (or implementing interface T) on this object, on or off.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : m_components)
            if (T* t = As<T>(c.get())) return t;
        return nullptr;
    }
    Component* GetComponent(const TypeInfo& type) const;
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : m_components)
            if (T* t = As<T>(c.get())) out.push_back(t);
        return out;
    }
    /// This object, then its descendants depth-first (each object before its children,
    /// siblings in order). Inactive objects are skipped unless asked for.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        VisitDown(includeInactive, [&](const SceneObject& o) {
            found = o.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        VisitDown(includeInactive, [&](const SceneObject& o) {
            for (const auto& c : o.m_components)
                if (T* t = As<T>(c.get())) out.push_back(t);
            return true;
        });
        return out;
    }
    /// This object, then its ancestors, nearest first.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const SceneObject* o = this; o; o = o->ParentObject())
            if (includeInactive || o->m_activeInHierarchy)
                if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInParent(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const SceneObject* o = this; o; o = o->ParentObject())
            if (includeInactive || o->m_activeInHierarchy)
                for (const auto& c : o->m_components)
                    if (T* t = As<T>(c.get())) out.push_back(t);
        return out;
    }

    SceneObject* ParentObject() const;
    /// Index among the scene's root objects (roots only; -1 otherwise).
    int RootIndex() const;

    template <class T>
    static T* As(Component* c) {
        if constexpr (std::is_base_of_v<Component, T>) {
            return c->Type().IsA(T::StaticType()) ? static_cast<T*>(c) : nullptr;
        } else {
            return dynamic_cast<T*>(c);  // interfaces
        }
    }

private:
    friend class World;
    friend class Transform;
    friend class Component;

    void Attach(std::unique_ptr<Component> component);
    void DetachFromParentList();
    void AttachToParentList();
    void OnParentChanged();
    void RecomputeActive();
    template <class F>
    void VisitDown(bool includeInactive, F&& visit) const {
        VisitDownImpl(includeInactive, visit);
    }
    template <class F>
    bool VisitDownImpl(bool includeInactive, F& visit) const {
        if (!includeInactive && !m_activeInHierarchy) return true;
        if (!visit(*this)) return false;
        for (Transform* c : m_transform.Children())
            if (!c->Owner().VisitDownImpl(includeInactive, visit)) return false;
        return true;
    }

    void ComponentsChanged() {
        ++m_componentsVersion;
        s_componentChanges.fetch_add(1, std::memory_order_relaxed);
        TreeChanged();
    }
    /// Moves the tree version of this object and of every ancestor on.
    void TreeChanged() {
        for (SceneObject* o = this; o;
             o = o->m_transform.m_parent ? o->m_transform.m_parent->m_owner : nullptr)
            ++o->m_treeVersion;
    }

    World* m_world;
    std::string m_name;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    static inline std::atomic<std::uint32_t> s_layerChanges{0};
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;  // for templates: the active chain, hooks never run
    bool m_isTemplate;
    bool m_keptAcrossLoads = false;
    bool m_destroyRequested = false;
    bool m_inWorld = false;  // listed among the world's roots or under a parent
    std::size_t m_storeIndex = 0;
    std::uint32_t m_componentsVersion = 1;
    std::uint32_t m_treeVersion = 1;
    static inline std::atomic<std::uint32_t> s_componentChanges{1};
    Transform m_transform{*this};
    std::vector<std::unique_ptr<Component>> m_components;
};

template <class T>
T* Component::GetComponent() const {
    return m_owner->GetComponent<T>();
}

}  // namespace engine
