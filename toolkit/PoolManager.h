#pragma once
// PoolManager: reuses clones of templates instead of cloning and destroying them.
//
//   Bullet* b = PoolManager::Create<Bullet>(bulletTemplate, muzzle, aim);   // clone or reuse
//   PoolManager::Remove(*b, 2.0f);                                         // back after 2 s
//
// A listed clone is free while its own active flag is off and in use while it is on; returning
// it means deactivating it. A pooled component (a component type that implements IPooledObject,
// named by its registered type) is added on request and told when the object is handed out
// again. Every scene load makes the pool forget the objects it handed out before the load (they
// go with the old scene, or stay unpooled if kept), so after a load it clones anew.
//
// The pool belongs to the current engine. Main thread only.
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/core/Core.h"

namespace DorvanTools {

/// Components that want to hear from the pool. Register the implementation with
/// `TypeBuilder::Implements<IPooledObject>()` so the pool can tell it from other types.
class IPooledObject {
    ENGINE_INTERFACE(IPooledObject)
public:
    virtual ~IPooledObject() = default;
    /// The pool has just added this component to a handed-out object.
    virtual void Initialize() = 0;
    /// The object carrying this component is being handed out again.
    virtual void OnRespawned() = 0;
};

class PoolManager {
public:
    PoolManager() = delete;

    using ObjectList = std::vector<engine::Ref<engine::SceneObject>>;
    /// The pool of the current engine: a template's instance id → the objects cloned from it, in
    /// order of cloning. A key stays once added; scene loads empty the lists.
    static std::unordered_map<engine::InstanceId, ObjectList>& GameObjects();

    /// Hands out an object made from template `obj`: the first free clone, placed at the world
    /// `position` and `rotation` (re-parented under `parent` when given) and activated; else a new
    /// clone under `parent` (top level when none). Then, with `pooledComponent`, adds or notifies
    /// the pooled component. Returns the object's component T (SceneObject and Transform give the
    /// object itself), or null when it has none; the object is handed out all the same.
    template <class T>
    static T* Create(engine::SceneObject& obj, engine::Vec3 position, engine::Quat rotation,
                     engine::Transform* parent = nullptr, const engine::TypeInfo* pooledComponent = nullptr) {
        engine::SceneObject& object = CreateObject(obj, position, rotation, parent, pooledComponent);
        if constexpr (std::is_same_v<T, engine::SceneObject>) {
            return &object;
        } else if constexpr (std::is_same_v<T, engine::Transform>) {
            return &object.GetTransform();
        } else {
            return object.GetComponent<T>();
        }
    }

    /// Returns the object (the component's scene object) to the pool by deactivating it.
    static void Remove(engine::Component& obj);
    static void Remove(engine::SceneObject& obj);
    /// The same for an object known only as an engine object; throws std::invalid_argument when
    /// it is null or neither a component nor a scene object.
    static void Remove(engine::Object* obj);
    /// Returns it after `delay` seconds of scaled time (at once for 0 or less), or in the
    /// scheduler's next frame if it has been deactivated meanwhile. Runs on EventManagerTools; a
    /// removal whose object is destroyed first is dropped silently.
    static void Remove(engine::Component& obj, float delay);
    static void Remove(engine::SceneObject& obj, float delay);
    static void Remove(engine::Object* obj, float delay);

    static constexpr const char* kNotRemovedProperlyWarning = "Object not removed properly from pool manager";

private:
    class Store;
    static engine::SceneObject& CreateObject(engine::SceneObject& obj, engine::Vec3 position,
                                             engine::Quat rotation, engine::Transform* parent,
                                             const engine::TypeInfo* pooledComponent);
    static void ManagePooledComponent(const engine::TypeInfo* pooledComponent,
                                      engine::SceneObject& selectedObject);
    static void RemoveLater(engine::Object& obj, float delay);
};

}  // namespace DorvanTools
