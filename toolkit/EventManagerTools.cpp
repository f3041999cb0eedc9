#include "toolkit/EventManagerTools.h"

#include <algorithm>

namespace DorvanTools {
namespace {

/// The wait in scaled seconds: Unscaled waits are real seconds turned into scaled seconds at the
/// current rate.
float ScaledWait(EventTimeMode mode, float waitForSeconds) {
    return mode == EventTimeMode::Scaled ? waitForSeconds : waitForSeconds * EventManagerTools::timeScale;
}

}  // namespace

// --- entries -------------------------------------------------------------------------------

bool EventEntryBase::DelayedFramesCallEventEntry::OperateAndCheck() {
    if (framesToWait <= 0) {
        methodToCall();
        return true;
    }
    --framesToWait;
    return false;
}

EventEntryBase::DelayedTimeCallEventEntry::DelayedTimeCallEventEntry() : startTime(EventManagerTools::time) {}

void EventEntryBase::DelayedTimeCallEventEntry::Initialize() { startTime = EventManagerTools::time; }

bool EventEntryBase::DelayedTimeCallEventEntry::OperateAndCheck() {
    if (EventManagerTools::time > startTime + ScaledWait(eventTimeMode, waitForSeconds)) {
        methodToCall();
        return true;
    }
    return false;
}

bool EventEntryBase::DelayedPredicateCallEventEntry::OperateAndCheck() {
    if (waitUntil()) {
        methodToCall();
        return true;
    }
    return false;
}

bool EventEntryBase::InfiniteLoop_PredicateEventEntry::OperateAndCheck() {
    if (killSwitchPredicate()) {
        onFinishCall();
        return true;
    }
    // This entry has no other callback: onFinishCall also serves every frame waitEvery holds.
    if (waitEvery()) onFinishCall();
    return false;
}

bool EventEntryBase::InfiniteLoop_ThresholdEventEntry::OperateAndCheck() {
    if (killSwitchPredicate()) {
        onFinishCall();
        return true;
    }
    float wait = ScaledWait(eventTimeMode, waitForSeconds);
    if (EventManagerTools::time > lastUpdateTime + wait) {
        lastUpdateTime = EventManagerTools::time + wait;
        methodToCall();
    }
    return false;
}

bool EventEntryBase::InfiniteLoop_DeltaTimeEventEntry::OperateAndCheck() {
    if (killSwitchPredicate()) {
        onFinishCall();
        return true;
    }
    methodToCall();
    return false;
}

bool EventEntryBase::Timer_DeltaTimeEventEntry::OperateAndCheck() {
    float delta = eventTimeMode == EventTimeMode::Scaled ? EventManagerTools::deltaTime
                                                         : EventManagerTools::unscaledDeltaTime;
    // A timer without length is over at once, also in a frame of zero duration (0 / 0).
    if (duration > 0) {
        t += delta / duration;
    } else {
        t = 1;
    }
    if (t >= 1) {
        methodToCall(1.0f);
        onFinishCall();
        return true;
    }
    methodToCall(t);
    return false;
}

// --- scheduler -----------------------------------------------------------------------------

ENGINE_DEFINE_TYPE(EventManagerTools)

engine::Ref<EventManagerTools> EventManagerTools::instance;
float EventManagerTools::time = 0;
float EventManagerTools::timeScale = 0;
float EventManagerTools::deltaTime = 0;
float EventManagerTools::unscaledDeltaTime = 0;
std::int32_t EventManagerTools::entriesCount = 0;

/// Lives as long as the engine that holds the scheduler: the statics describe that engine's
/// frames and list, so they go back to their start values with it.
class EventManagerTools::EngineState : public engine::EngineModule {
public:
    explicit EngineState(engine::Engine&) {}
    ~EngineState() override {
        time = timeScale = deltaTime = unscaledDeltaTime = 0;
        entriesCount = 0;
    }
};

void EventManagerTools::Init() {
    engine::Engine& engine = engine::Engine::Get();
    engine.Module<EngineState>();
    engine::SceneObject& object = engine.GetWorld().CreateObject("EventManagerTools");
    instance = &object.AddComponent<EventManagerTools>();
    engine.GetWorld().KeepAcrossLoads(object);
    entriesCount = 0;  // the entries of an earlier scheduler went with it
}

EventManagerTools& EventManagerTools::Instance() {
    if (!instance) Init();
    return *instance;
}

void EventManagerTools::StartEvent(std::shared_ptr<EventEntryBase> entry) {
    if (!entry) {
        engine::log::Error("EventManagerTools.StartEvent: the entry to start is empty; nothing was started");
        return;
    }
    // Initialised before the scheduler exists: an entry started before the first scheduler
    // frame sees time 0.
    entry->Initialize();
    EventManagerTools& scheduler = Instance();
    ++entriesCount;
    scheduler.deltaUpdateEntries.push_back(std::move(entry));
}

void EventManagerTools::OnFrame() {
    const engine::Time& t = engine::Engine::Get().GetTime();
    time = t.SinceStart();
    timeScale = t.TimeScale();
    deltaTime = t.Delta();
    unscaledDeltaTime = t.RealDelta();

    // Latest-started first. Entries started from a callback are appended past the starting point
    // and take their first step next frame. Finished entries leave a hole that is closed after
    // the walk, keeping the order of the others (one pass instead of one shift per removal).
    bool removed = false;
    for (std::ptrdiff_t i = std::ssize(deltaUpdateEntries) - 1; i >= 0; --i) {
        // A step may start entries, which can move the list's storage but not the entry: the list
        // keeps holding it until the walk is over.
        EventEntryBase* entry = deltaUpdateEntries[static_cast<std::size_t>(i)].get();
        bool done;
        try {
            done = entry->OperateAndCheck();
        } catch (...) {
            done = true;  // a failing step drops its entry, silently
        }
        if (done) {
            deltaUpdateEntries[static_cast<std::size_t>(i)] = nullptr;
            --entriesCount;
            removed = true;
        }
    }
    if (removed) std::erase(deltaUpdateEntries, nullptr);
}

void EventManagerTools::OnDestroy() {
    // This scheduler's entries go with it; the next StartEvent makes a new, empty one.
    if (instance.Get() == this) entriesCount = 0;
    deltaUpdateEntries.clear();
}

}  // namespace DorvanTools
