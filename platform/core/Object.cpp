/*
 * Keeps the table that turns a slot and a generation into a live object. Construction takes a
 * freed slot or appends one; destruction clears the slot, advances its generation and offers it
 * for reuse. The table has no lock.
 */
#include "platform/core/Object.h"

#include <vector>

namespace engine {
namespace {

struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;  // 0 is reserved for "never set"
};

struct HandleTable {
    std::vector<Slot> slots;
    std::vector<std::uint32_t> free;
    InstanceId nextId = 1;
};

HandleTable& Table() {
    static HandleTable table;
    return table;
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
    }
    t.slots[m_slot].object = this;
}

Object::~Object() {
    HandleTable& t = Table();
    Slot& s = t.slots[m_slot];
    s.object = nullptr;
    // Wrapping skips 0, which a Ref takes as never set. A Ref made at generation 1 stops matching
    // once this reaches 2, even after a new object takes the slot.
    if (++s.generation == 0) s.generation = 1;
    t.free.push_back(m_slot);
}

std::uint32_t Object::HandleGeneration() const { return Table().slots[m_slot].generation; }

const std::string& Object::GetName() const {
    static const std::string empty;
    return empty;
}

namespace detail {
Object* ResolveHandle(std::uint32_t slot, std::uint32_t generation) {
    const HandleTable& t = Table();
    if (slot >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[slot];
    return s.generation == generation ? s.object : nullptr;
}
}  // namespace detail

}  // namespace engine
