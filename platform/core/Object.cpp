/*
 * Gives each object a table slot during construction and takes it back on destruction. Freed slots
 * are reused last in, first out, and a new generation tells successive holders apart.
 */
#include "platform/core/Object.h"

#include <vector>

namespace engine {
namespace {

struct HandleTable {
    std::vector<detail::HandleSlot> slots;
    std::vector<std::uint32_t> free;
    InstanceId nextId = 1;
};

HandleTable& Table() {
    // Never freed: objects held in statics may still unregister during exit.
    static HandleTable* table = new HandleTable;
    return *table;
}

}  // namespace

Object::Object() {
    HandleTable& t = Table();
    m_id = t.nextId++;
    if (!t.free.empty()) {
        m_slot = t.free.back();
        t.free.pop_back();
    } else {
        m_slot = static_cast<std::uint32_t>(t.slots.size());
        t.slots.emplace_back();
        // Growth can move the slots, so the pointer read by the inline lookups must be refreshed.
        detail::g_handleSlots = t.slots.data();
        detail::g_handleSlotCount = static_cast<std::uint32_t>(t.slots.size());
    }
    t.slots[m_slot].object = this;
}

Object::~Object() {
    HandleTable& t = Table();
    detail::HandleSlot& s = t.slots[m_slot];
    s.object = nullptr;
    // Zero marks an unset Ref, so wrapping from 4294967295 lands on 1.
    if (++s.generation == 0) s.generation = 1;
    t.free.push_back(m_slot);
}

const std::string& Object::GetName() const {
    static const std::string empty;
    return empty;
}

}  // namespace engine
