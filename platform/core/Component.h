#pragma once
// Components: behaviours attached to scene objects, called by the engine at fixed moments.
//
// Lifecycle (documented once; tests/platform/core/LifecycleTest.cpp pins it):
//   creation hook  once, when the component first sits on an object that is active in the
//                  hierarchy (at once when added to such an object; for clones and scenes after
//                  the whole tree exists); followed by the enable hook when the component is on.
//   enable/disable each time the component becomes (in)active: its own flag and its object's
//                  active-in-hierarchy.
//   start hook     once, before the component's first frame or physics hook, at the next start
//                  pass of the frame (steps 3 and 6 of Engine::RunFrame).
//   frame/physics  every frame / physics step while active and enabled.
//   destroy hook   once, at the end of the frame it was destroyed in (after its disable hook);
//                  only for components whose creation hook ran.
// Within one hook kind components run by their type's execution order, then order of creation.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/core/Routine.h"

namespace engine {

class Collider;
class SceneObject;
class Transform;
class World;

class Component : public Object {
public:
    using Super = void;
    static constexpr TypeCategory kTypeCategory = TypeCategory::Component;
    static const TypeInfo& StaticType();
    const TypeInfo& Type() const override { return StaticType(); }

    Component() = default;
    ~Component() override;

    SceneObject& Owner() const { return *m_owner; }
    Transform& GetTransform() const;
    /// The object's name.
    const std::string& GetName() const override;

    bool IsEnabled() const { return m_enabled; }
    /// Switches the component on or off; runs the enable or disable hook when that changes
    /// whether it is active.
    void SetEnabled(bool enabled);
    /// Enabled and on an object that is active in the hierarchy.
    bool IsActiveAndEnabled() const { return m_enableNotified; }
    bool HasStarted() const { return m_started; }
    bool IsCreated() const { return m_created; }
    /// Destruction was requested; the component still exists until the end of the frame.
    bool IsDestroyRequested() const { return m_destroyRequested; }

    template <class T>
    T* GetComponent() const;

    // Hooks. Override what the type needs; the engine only calls frame and physics hooks of
    // types that override them.
    virtual void OnCreate() {}
    virtual void OnStart() {}
    virtual void OnFrame() {}
    virtual void OnPhysics() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnVolumeEnter(Collider& other) { (void)other; }
    virtual void OnVolumeStay(Collider& other) { (void)other; }
    virtual void OnVolumeExit(Collider& other) { (void)other; }
    virtual void OnTap() {}

    /// Starts a routine owned by this component: it runs at once up to its first wait. It ends
    /// when it returns, throws (logged), is stopped, or when this component or its object is
    /// destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

private:
    friend class World;
    friend class SceneObject;
    friend class RoutineScheduler;

    SceneObject* m_owner = nullptr;
    std::uint64_t m_sequence = 0;  // creation order, for stable hook order
    std::vector<std::uint32_t> m_routines;
    bool m_enabled = true;
    bool m_created = false;
    bool m_enableNotified = false;
    bool m_started = false;
    bool m_pendingStart = false;
    bool m_destroyRequested = false;
    bool m_destroyed = false;
};

enum HookBits : std::uint32_t {
    kHookFrame = 1u << 0,
    kHookPhysics = 1u << 1,
    kHookTrigger = 1u << 2,  // any of the three trigger hooks
    kHookTap = 1u << 3,
    kHookTriggerEnter = 1u << 4,
    kHookTriggerStay = 1u << 5,
    kHookTriggerExit = 1u << 6,
};

namespace detail {
template <class T>
std::uint32_t HookMaskOf() {
    std::uint32_t mask = 0;
    if constexpr (!std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>) mask |= kHookFrame;
    if constexpr (!std::is_same_v<decltype(&T::OnPhysics), void (Component::*)()>) mask |= kHookPhysics;
    if constexpr (!std::is_same_v<decltype(&T::OnVolumeEnter), void (Component::*)(Collider&)>)
        mask |= kHookTrigger | kHookTriggerEnter;
    if constexpr (!std::is_same_v<decltype(&T::OnVolumeStay), void (Component::*)(Collider&)>)
        mask |= kHookTrigger | kHookTriggerStay;
    if constexpr (!std::is_same_v<decltype(&T::OnVolumeExit), void (Component::*)(Collider&)>)
        mask |= kHookTrigger | kHookTriggerExit;
    if constexpr (!std::is_same_v<decltype(&T::OnTap), void (Component::*)()>) mask |= kHookTap;
    return mask;
}
}  // namespace detail

}  // namespace engine
