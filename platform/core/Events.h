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
/// safe from any thread while another thread raises. Replaced lists are freed once no raise is
/// running (a raise counts itself in and out), so a raiser never reads a freed list.
template <class Arg>
class CallbackList {
public:
    using Handler = std::function<void(Arg)>;
    using HandlerId = std::uint64_t;

    CallbackList() : m_list(new List{{{0, [](Arg) {}}}, nullptr}) {}
    ~CallbackList() {
        delete m_list.load();
        FreeChain(m_retired.exchange(nullptr));
    }
    CallbackList(const CallbackList&) = delete;
    CallbackList& operator=(const CallbackList&) = delete;

    HandlerId Add(Handler handler) {
        HandlerId id = m_nextId.fetch_add(1);
        Publish([&](std::vector<Entry>& entries) { entries.push_back({id, handler}); });
        return id;
    }
    void Remove(HandlerId id) {
        Publish([&](std::vector<Entry>& entries) {
            std::erase_if(entries, [id](const Entry& e) { return e.id == id; });
        });
    }
    /// Calls every handler of the list as it stands when the raise begins.
    void Raise(Arg arg) const {
        ReaderScope scope(m_readers);
        const List* list = m_list.load();
        for (const auto& e : list->entries) e.fn(arg);
    }
    std::size_t Count() const {
        ReaderScope scope(m_readers);
        return m_list.load()->entries.size();
    }

private:
    struct Entry {
        HandlerId id;
        Handler fn;
    };
    struct List {
        std::vector<Entry> entries;
        List* nextRetired;
    };
    struct ReaderScope {
        explicit ReaderScope(std::atomic<int>& r) : readers(r) { readers.fetch_add(1); }
        ~ReaderScope() { readers.fetch_sub(1); }
        std::atomic<int>& readers;
    };

    template <class Edit>
    void Publish(Edit edit) {
        for (;;) {
            List* current;
            {
                // Copying the current list reads it: count in like a raise, so it is not freed.
                ReaderScope scope(m_readers);
                current = m_list.load();
                List* next = new List{current->entries, nullptr};
                edit(next->entries);
                if (!m_list.compare_exchange_strong(current, next)) {
                    delete next;  // another change came in between: rebuild from it
                    continue;
                }
            }
            Retire(current);
            return;
        }
    }
    void Retire(List* list) {
        PushChain(list, list);
        // Take everything retired so far; free it when no raise runs, else put it back. A list
        // in the batch was replaced before this check, so any raise still reading it is counted.
        List* batch = m_retired.exchange(nullptr);
        if (!batch) return;
        if (m_readers.load() == 0) {
            FreeChain(batch);
        } else {
            List* tail = batch;
            while (tail->nextRetired) tail = tail->nextRetired;
            PushChain(batch, tail);
        }
    }
    void PushChain(List* head, List* tail) {
        List* top = m_retired.load();
        do {
            tail->nextRetired = top;
        } while (!m_retired.compare_exchange_weak(top, head));
    }
    static void FreeChain(List* l) {
        while (l) {
            List* next = l->nextRetired;
            delete l;
            l = next;
        }
    }

    std::atomic<List*> m_list;
    std::atomic<List*> m_retired{nullptr};
    mutable std::atomic<int> m_readers{0};
    std::atomic<HandlerId> m_nextId{1};
};

}  // namespace engine
