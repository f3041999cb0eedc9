/*
 * Keeps clones of template objects for reuse, one list per template, in a store tied to the
 * current engine. CreateObject places and activates an inactive clone from the template's list, or
 * clones the template and lists the result, then passes the object to ManagePooledComponent.
 * Returning an object only switches it off, at once or through an entry scheduled on
 * EventManagerTools, so the active flag alone tells whether a listed clone is free.
 */
#include "toolkit/PoolManager.h"

#include <stdexcept>
#include <string>

#include "toolkit/EventManagerTools.h"

namespace DorvanTools {

ENGINE_DEFINE_TYPE(IPooledObject)

/// The pool's lists for one engine. Emptied before each scene unload: everything listed has been
/// handed out before that load, and objects made by the new scene's creation hooks stay pooled.
class PoolManager::Store : public engine::EngineModule {
public:
    explicit Store(engine::Engine& engine) : m_engine(&engine) { s_last = this; }
    ~Store() override {
        // A store that goes after a newer one was remembered must leave the newer pointer alone.
        if (s_last == this) s_last = nullptr;
    }
    void BeforeSceneUnload() override {
        for (auto& [key, list] : gameObjects) list.clear();
    }

    /// The current engine's store, created on first use. The last one found is remembered, so a
    /// hand-out does not search the engine's modules.
    static Store& Current() {
        engine::Engine& engine = engine::Engine::Get();
        if (s_last && s_last->m_engine == &engine) return *s_last;
        s_last = &engine.Module<Store>();
        return *s_last;
    }

    std::unordered_map<engine::InstanceId, ObjectList> gameObjects;

private:
    engine::Engine* m_engine;
    static inline Store* s_last = nullptr;  // cleared when it goes, so never stale
};

std::unordered_map<engine::InstanceId, PoolManager::ObjectList>& PoolManager::GameObjects() {
    return Store::Current().gameObjects;
}

engine::SceneObject& PoolManager::CreateObject(engine::SceneObject& obj, engine::Vec3 position,
                                               engine::Quat rotation, engine::Transform* parent,
                                               const engine::TypeInfo* pooledComponent) {
    // Indexing adds an empty list for a template seen for the first time. The reference survives
    // insertions for other templates, since a rehash of unordered_map does not move its elements.
    ObjectList& list = GameObjects()[obj.GetInstanceId()];

    // Only dead entries in front of the first free one are noticed.
    engine::SceneObject* free = nullptr;
    bool requireTrimming = false;
    // With entries destroyed, active, inactive, destroyed, the scan stops at the third with
    // trimming requested, and the erase below drops both destroyed ones. With inactive, destroyed
    // it stops at once and the dead entry stays listed for now.
    for (const auto& entry : list) {
        engine::SceneObject* o = entry.Get();
        if (!o) {
            requireTrimming = true;
            continue;
        }
        if (!o->ActiveSelf()) {
            free = o;
            break;
        }
    }
    if (requireTrimming) {
        // Erasing shifts the entries, but free points at the scene object itself and stays valid.
        std::erase_if(list, [](const engine::Ref<engine::SceneObject>& r) { return !r; });
        engine::log::Warning(kNotRemovedProperlyWarning);
    }

    engine::SceneObject* object = free;
    if (object) {
        engine::Transform& t = object->GetTransform();
        // Placed before activation, so that whatever runs on activation sees the new position.
        // When no parent is given, a reused clone keeps the one it had.
        t.SetPositionAndRotation(position, rotation);
        if (parent) t.SetParent(parent, true);
        object->SetActive(true);
    } else {
        object = &engine::Engine::Get().GetWorld().Clone(obj, position, rotation, parent);
        list.emplace_back(object);
    }
    ManagePooledComponent(pooledComponent, *object);
    return *object;
}

void PoolManager::ManagePooledComponent(const engine::TypeInfo* pooledComponent,
                                        engine::SceneObject& selectedObject) {
    if (!pooledComponent) return;
    const std::string& name = pooledComponent->Name();
    if (pooledComponent->IsInterface()) {
        engine::log::Error("You cannot add " + name + " as a component because it is an interface, not a " +
                           engine::Component::StaticType().Name());
        return;
    }
    if (!pooledComponent->IsA(IPooledObject::StaticType())) {
        engine::log::Error(
            "The type " + name +
            " doesn't use IPooledObject interface and was requested to be added into a pooledObject");
        return;
    }
    // Initialize runs only for a component added below. An object that already has the type gets
    // OnRespawned, even a fresh clone that brought it from its template.
    if (selectedObject.GetComponent(*pooledComponent)) {
        if (IPooledObject* pooled = selectedObject.GetComponent<IPooledObject>()) pooled->OnRespawned();
        return;
    }
    engine::Component* added = selectedObject.AddComponent(*pooledComponent);
    // The cast turns a null from AddComponent into null again, so one test covers both failures.
    auto* pooled = dynamic_cast<IPooledObject*>(added);
    if (!pooled) {
        // Registered as implementing the interface but not a creatable component that does.
        engine::log::Error(
            "The type " + name + " cannot be added to '" + selectedObject.GetName() +
            "' as a pooled component: it is not a creatable component deriving from IPooledObject");
        if (added) engine::Engine::Get().GetWorld().Destroy(*added);
        return;
    }
    pooled->Initialize();
}

// The list is not touched: the next CreateObject finds the clone by its inactive flag, and an
// object that was never pooled is merely switched off.
void PoolManager::Remove(engine::Component& obj) { obj.Owner().SetActive(false); }

void PoolManager::Remove(engine::SceneObject& obj) { obj.SetActive(false); }

namespace {
engine::SceneObject* SceneObjectOf(engine::Object& obj) {
    switch (obj.Type().Category()) {
        case engine::TypeCategory::SceneObject: return static_cast<engine::SceneObject*>(&obj);
        case engine::TypeCategory::Component: return &static_cast<engine::Component&>(obj).Owner();
        default: return nullptr;
    }
}

engine::SceneObject& RequireSceneObject(engine::Object* obj) {
    if (!obj) throw std::invalid_argument("PoolManager.Remove: the object to return is empty");
    engine::SceneObject* o = SceneObjectOf(*obj);
    if (!o)
        throw std::invalid_argument("PoolManager.Remove: " + obj->Type().Name() +
                                    " is neither a component nor a scene object");
    return *o;
}
}  // namespace

void PoolManager::Remove(engine::Object* obj) { RequireSceneObject(obj).SetActive(false); }

void PoolManager::Remove(engine::Component& obj, float delay) { RemoveLater(obj, delay); }

void PoolManager::Remove(engine::SceneObject& obj, float delay) { RemoveLater(obj, delay); }

void PoolManager::Remove(engine::Object* obj, float delay) {
    // Checked before anything is scheduled, so the exception reaches the caller and RemoveLater
    // can use the result of SceneObjectOf without a null test.
    RequireSceneObject(obj);
    RemoveLater(*obj, delay);
}

void PoolManager::RemoveLater(engine::Object& obj, float delay) {
    if (delay <= 0) {
        SceneObjectOf(obj)->SetActive(false);
        return;
    }
    const float startTime = engine::Engine::Get().GetTime().SinceStart();
    engine::Ref<engine::Object> target(obj);
    auto entry = std::make_shared<EventEntryBase::DelayedPredicateCallEventEntry>();
    // A target destroyed meanwhile ends the entry without a call.
    entry->waitUntil = [target, startTime, delay] {
        engine::Object* o = target.Get();
        if (!o) return true;
        // The comparison is strict: started at 10 s with a delay of 2, the wait ends at the first
        // check that reads more than 12 s.
        return !SceneObjectOf(*o)->ActiveSelf() ||
               engine::Engine::Get().GetTime().SinceStart() > startTime + delay;
    };
    entry->methodToCall = [target] {
        if (engine::Object* o = target.Get()) SceneObjectOf(*o)->SetActive(false);
    };
    EventManagerTools::StartEvent(std::move(entry));
}

}  // namespace DorvanTools
