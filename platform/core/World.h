#pragma once
// The scene graph of one engine: owns every scene object and template, runs lifecycle hooks,
// clones templates and carries out deferred destruction.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/SceneObject.h"

namespace engine {

class Engine;

/// How a clone's placement is chosen.
struct ClonePlacement {
    std::optional<Vec3> position;  // world position; default: the original's
    std::optional<Quat> rotation;  // world rotation; default: the original's
    Transform* parent = nullptr;
    /// With a parent and no position/rotation: true keeps the original's world placement
    /// (only re-parents); false uses the original's local values under the parent.
    bool keepWorld = false;
    /// Make the clone a template (no hooks), also at the root (data-file loading).
    bool asTemplate = false;
};

class World {
public:
    explicit World(Engine& engine);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Engine& GetEngine() const { return m_engine; }

    /// Creates an empty active object in the current scene (under `parent` when given, at its
    /// origin).
    SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
    /// Creates the root of a template: an object tree outside every scene that never receives
    /// hooks. Children are created with CreateObject(name, &templateRoot.GetTransform()).
    SceneObject& CreateTemplate(std::string name);

    /// Clones an object tree (a template or a scene object). Registered fields are copied,
    /// references into the tree point to the clone's counterparts, run-time state starts at
    /// its defaults. The clone is named `original's name + kCloneSuffix`. Creation hooks of an
    /// active clone run before this returns. A clone placed under a template object becomes part
    /// of that template (no hooks).
    SceneObject& Clone(const SceneObject& original, const ClonePlacement& placement);
    SceneObject& Clone(const SceneObject& original) { return Clone(original, ClonePlacement{}); }
    SceneObject& Clone(const SceneObject& original, Vec3 position, Quat rotation,
                       Transform* parent = nullptr);
    static constexpr std::string_view kCloneSuffix = "-clone";
    /// Clones several template roots into the scene as one tree set: references between them are
    /// re-pointed, names are kept, each clone takes its original's local placement. Creation
    /// hooks run once all exist (scene instantiation).
    std::vector<SceneObject*> CloneForest(const std::vector<const SceneObject*>& roots);

    /// Destroys an object with its children at the end of this frame (or once `delay` scaled
    /// seconds have passed). Until then it still exists. Repeated requests keep the earliest.
    void Destroy(SceneObject& object, float delay = 0);
    void Destroy(Component& component, float delay = 0);
    /// Keeps the root of `object` when the scene changes.
    void KeepAcrossLoads(SceneObject& object);

    /// First active object with this name (roots in order, then depth-first).
    SceneObject* Find(std::string_view name) const;
    /// Every active object with this tag, in scene order.
    std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
    /// Every component of type T on objects of the scene (kept objects included), in scene order;
    /// only active and enabled ones unless `includeInactive`.
    template <class T>
    std::vector<T*> FindAll(bool includeInactive = false) const {
        std::vector<T*> out;
        ForEachSceneObject(includeInactive, [&](SceneObject& o) {
            for (const auto& c : o.Components())
                if (T* t = SceneObject::As<T>(c.get()))
                    if (includeInactive || c->IsActiveAndEnabled()) out.push_back(t);
        });
        return out;
    }
    template <class T>
    T* FindFirst(bool includeInactive = false) const {
        auto all = FindAll<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }

    /// Root objects of the current scene, then those kept across loads.
    std::vector<SceneObject*> Roots() const;
    const std::vector<SceneObject*>& SceneRoots() const { return m_sceneRoots; }
    const std::vector<SceneObject*>& KeptRoots() const { return m_keptRoots; }
    std::size_t ObjectCount() const { return m_objectCount; }

    /// While a batch is open, creation hooks of new objects wait until the outermost batch
    /// closes; then they run sorted by execution order, then creation order (scene loading).
    void BeginBatch();
    void EndBatch();

    // --- driven by the engine's frame ---
    void RunPendingStarts();
    void RunFrameHooks();
    void RunPhysicsHooks();
    /// Carries out every destruction that is due; returns how many objects went.
    void FlushDestruction();
    /// Destroys the current scene's objects (all but those kept across loads).
    void UnloadScene();
    /// Frees a template tree at once (asset store only; templates never receive hooks).
    void DestroyTemplate(SceneObject& root);

private:
    friend class SceneObject;
    friend class Component;

    struct PendingDestroy {
        Ref<Object> target;
        double dueTime;
    };

    void Register(SceneObject& object);
    void QueueActivation(SceneObject& root);
    void QueueComponent(Component& c);
    void FlushActivation();
    void NotifyEnable(Component& c);
    void NotifyDisable(Component& c);
    void Deactivate(SceneObject& root);
    void AddToHookLists(Component& c);
    void RemoveFromHookLists(Component& c);
    void DestroyNow(SceneObject& object);
    void DestroyComponentNow(Component& c, bool detach);
    void FreeObject(SceneObject& object);
    SceneObject& CloneTree(const SceneObject& src, Transform* parent, bool asTemplate, CloneMap& map,
                           std::vector<std::pair<const Component*, Component*>>& components);
    template <class F>
    void ForEachSceneObject(bool includeInactive, F&& f) const {
        for (SceneObject* root : Roots()) VisitTree(*root, includeInactive, f);
    }
    template <class F>
    static void VisitTree(SceneObject& o, bool includeInactive, F& f) {
        if (!includeInactive && !o.ActiveInHierarchy()) return;
        f(o);
        for (Transform* c : o.GetTransform().Children()) VisitTree(c->Owner(), includeInactive, f);
    }

    Engine& m_engine;
    std::vector<std::unique_ptr<SceneObject>> m_objects;  // owner of every object; index in m_storeIndex
    std::vector<SceneObject*> m_sceneRoots;
    std::vector<SceneObject*> m_keptRoots;
    std::vector<SceneObject*> m_templateRoots;
    std::size_t m_objectCount = 0;

    int m_batchDepth = 0;
    std::vector<Component*> m_activationQueue;
    std::vector<Component*> m_pendingStart;
    std::vector<Component*> m_frameHooks;
    std::vector<Component*> m_physicsHooks;
    bool m_hookListsDirty = false;
    std::vector<PendingDestroy> m_pendingDestroy;
    std::uint64_t m_nextSequence = 1;
    bool m_unloading = false;
};

}  // namespace engine
