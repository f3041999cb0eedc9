#pragma once
// Objects, instance identifiers, liveness and weak references.
//
// Every engine object (scene object, component, data asset) registers itself in a handle table
// when constructed. A Ref<T> holds a slot and a generation: once the object is destroyed the slot's
// generation moves on and every Ref to it reads empty, so a stale reference can never reach freed
// memory. Main thread only.
#include <cstdint>
#include <string>

namespace engine {

class TypeInfo;
using InstanceId = std::int32_t;

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    static const TypeInfo& StaticType();

    /// Unique for the process run; never reused.
    InstanceId GetInstanceId() const { return m_id; }
    /// The registered type of this object (components, data assets) or of its class.
    virtual const TypeInfo& Type() const = 0;
    /// Display name: a scene object's name; a component's object name; an asset's name.
    virtual const std::string& GetName() const;

    std::uint32_t HandleSlot() const { return m_slot; }
    std::uint32_t HandleGeneration() const;

private:
    InstanceId m_id;
    std::uint32_t m_slot;
};

namespace detail {
struct HandleSlot {
    Object* object = nullptr;
    std::uint32_t generation = 1;  // 0 is reserved for "never set"
};
/// The handle table's slots, owned by Object.cpp (which grows them and keeps the free list). A
/// plain pointer, so that references resolve inline and the table outlives every static object.
inline HandleSlot* g_handleSlots = nullptr;
inline std::uint32_t g_handleSlotCount = 0;

/// The live object in a slot, or null when the generation does not match. Every Ref read comes
/// here, so it is inline.
inline Object* ResolveHandle(std::uint32_t slot, std::uint32_t generation) {
    if (slot >= g_handleSlotCount) return nullptr;
    const HandleSlot& s = g_handleSlots[slot];
    return s.generation == generation ? s.object : nullptr;
}
}  // namespace detail

inline std::uint32_t Object::HandleGeneration() const { return detail::g_handleSlots[m_slot].generation; }

/// Weak reference to an engine object. Reads empty (null) once the object is destroyed;
/// compares equal to nullptr then.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) {  // NOLINT: implicit by design, like a pointer
        if (object) {
            m_slot = static_cast<const Object*>(object)->HandleSlot();
            m_generation = static_cast<const Object*>(object)->HandleGeneration();
        }
    }
    Ref(T& object) : Ref(&object) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    /// The object, or null when it was destroyed or never set.
    T* Get() const {
        if (m_generation == 0) return nullptr;
        return static_cast<T*>(detail::ResolveHandle(m_slot, m_generation));
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsAlive() const { return Get() != nullptr; }

    /// Same object (two dead references compare equal, as both read empty).
    template <class U>
    bool operator==(const Ref<U>& o) const {
        return static_cast<const void*>(Get()) == static_cast<const void*>(o.Get());
    }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const T* p) const { return Get() == p; }

private:
    std::uint32_t m_slot = 0;
    std::uint32_t m_generation = 0;
};

/// True when the object is alive (for raw pointers this only checks non-null).
template <class T>
bool IsAlive(const Ref<T>& r) {
    return r.IsAlive();
}

}  // namespace engine
