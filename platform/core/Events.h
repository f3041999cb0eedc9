#pragma once
// Events: editor-bindable parameterless events, and static callback lists safe from any thread.
#include <atomic>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Argument.h"
#include "platform/core/Object.h"
#include "platform/core/Reflection.h"

namespace engine {

/// A listener authored in data: call `operation` on `target` (a component), with `argument`.
struct PersistentListener {
    ENGINE_RECORD(PersistentListener)
public:
    Ref<Object> target;
    std::string operation;
    Argument argument;

    static void Describe(TypeBuilder<PersistentListener>& t);
};

/// A parameterless event. Raising it calls the persistent listeners, then the ones added from
/// code, each in order of addition. A listener whose owning object was destroyed no longer runs.
/// Listeners added or removed while the event is raised take effect from the next raise.
class Event {
    ENGINE_RECORD(Event)
public:
    using ListenerId = std::uint64_t;

    /// Adds a code listener; with `owner`, it stops running once the owner is destroyed.
    ListenerId AddListener(std::function<void()> fn, const Object* owner = nullptr);
    void RemoveListener(ListenerId id);
    /// Removes the code listeners (the persistent ones stay, as authored).
    void RemoveAllListeners();
    void Invoke() const;
    std::size_t ListenerCount() const { return persistent.size() + m_listeners.size(); }

    std::vector<PersistentListener> persistent;

    static void Describe(TypeBuilder<Event>& t);

private:
    struct Listener {
        ListenerId id;
        std::function<void()> fn;
        Ref<Object> owner;
        bool owned;
    };
    std::vector<Listener> m_listeners;
    ListenerId m_nextId = 1;
};

/// Calls a persistent listener; logs and returns false when the target or operation is missing.
bool InvokePersistent(const PersistentListener& listener);

/// A static list of one-argument callbacks. It starts with one handler that does nothing, so it
/// is never empty. Add and Remove publish a new immutable list by compare-and-swap, so they are
/// safe from any thread while another thread raises.
template <class Arg>
class CallbackList {
public:
    using Handler = std::function<void(Arg)>;
    using HandlerId = std::uint64_t;

    CallbackList() : m_list(std::make_shared<const List>(List{{0, [](Arg) {}}})) {}

    HandlerId Add(Handler handler) {
        HandlerId id = m_nextId.fetch_add(1, std::memory_order_relaxed);
        auto current = m_list.load();
        for (;;) {
            auto next = std::make_shared<List>(*current);
            next->push_back({id, handler});
            std::shared_ptr<const List> published = std::move(next);
            if (m_list.compare_exchange_weak(current, published)) return id;
        }
    }
    void Remove(HandlerId id) {
        auto current = m_list.load();
        for (;;) {
            auto next = std::make_shared<List>();
            for (const auto& e : *current)
                if (e.id != id) next->push_back(e);
            std::shared_ptr<const List> published = std::move(next);
            if (m_list.compare_exchange_weak(current, published)) return;
        }
    }
    /// Calls every handler of the list as it stands when the raise begins.
    void Raise(Arg arg) const {
        auto list = m_list.load();
        for (const auto& e : *list) e.fn(arg);
    }
    std::size_t Count() const { return m_list.load()->size(); }

private:
    struct Entry {
        HandlerId id;
        Handler fn;
    };
    using List = std::vector<Entry>;
    std::atomic<std::shared_ptr<const List>> m_list;
    std::atomic<HandlerId> m_nextId{1};
};

}  // namespace engine
