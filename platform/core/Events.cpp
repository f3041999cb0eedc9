/*
 * Describes the event types to reflection and raises events. Event::Invoke runs the authored
 * listeners first, handing each to InvokePersistent, which finds the operation by name on the
 * target's type, then runs the listeners added from code. A raise works on copies of both lists.
 */
#include "platform/core/Events.h"

#include "platform/core/Log.h"

namespace engine {

ENGINE_DEFINE_TYPE(Argument)
ENGINE_DEFINE_TYPE(PersistentListener)

const EnumInfo& DescribeEnum(ArgumentKind) {
    static const EnumInfo info{
        "ArgumentKind", {{"None", 0}, {"Bool", 1}, {"Int", 2}, {"Float", 3}, {"String", 4}, {"Object", 5}}};
    return info;
}

void Argument::Describe(TypeBuilder<Argument>& t) {
    t.Field("kind", &Argument::kind)
        .Field("boolValue", &Argument::boolValue)
        .Field("intValue", &Argument::intValue)
        .Field("floatValue", &Argument::floatValue)
        .Field("stringValue", &Argument::stringValue)
        .Field("objectValue", &Argument::objectValue);
}

ENGINE_DEFINE_TYPE(Event)

void PersistentListener::Describe(TypeBuilder<PersistentListener>& t) {
    t.Field("target", &PersistentListener::target)
        .Field("operation", &PersistentListener::operation)
        .Field("argument", &PersistentListener::argument);
}

void Event::Describe(TypeBuilder<Event>& t) { t.Field("persistent", &Event::persistent); }

Event::ListenerId Event::AddListener(std::function<void()> fn, const Object* owner) {
    ListenerId id = m_nextId++;
    // The last value tells a listener added without an owner from one whose owner has since been
    // destroyed, as the reference tests empty in both cases.
    m_listeners.push_back({id, std::move(fn), Ref<Object>(const_cast<Object*>(owner)), owner != nullptr});
    return id;
}

void Event::RemoveListener(ListenerId id) {
    std::erase_if(m_listeners, [id](const Listener& l) { return l.id == id; });
}

void Event::RemoveAllListeners() { m_listeners.clear(); }

void Event::Invoke() const {
    // Copies: a listener may add or remove listeners, or destroy this event's owner.
    std::vector<PersistentListener> persistentCopy = persistent;
    std::vector<Listener> copy = m_listeners;
    for (const auto& p : persistentCopy) {
        // An empty target is skipped silently here, while a direct InvokePersistent call logs a
        // warning for it.
        if (p.target) InvokePersistent(p);
    }
    for (const auto& l : copy) {
        // Tested just before each call, so an owner destroyed by an earlier listener in this same
        // raise is noticed too.
        if (l.owned && !l.owner) continue;
        l.fn();
    }
}

bool InvokePersistent(const PersistentListener& listener) {
    Object* target = listener.target.Get();
    if (!target) {
        log::Warning("Event listener '" + listener.operation + "' has no target");
        return false;
    }
    const OperationInfo* op = target->Type().FindOperation(listener.operation);
    if (!op) {
        log::Error("Event listener: " + target->Type().Name() + " has no operation '" + listener.operation +
                   "'");
        return false;
    }
    // True reports that the operation was found and called, not what it achieved.
    op->call(*target, listener.argument);
    return true;
}

}  // namespace engine
