#pragma once
// EventManagerTools: a per-frame scheduler of callback entries. The caller creates an entry,
// sets the fields it needs and starts it; the scheduler steps it once per frame until the entry
// answers that it is done (its condition held, its kill switch held, or it failed).
//
//   auto call = std::make_shared<EventEntryBase::DelayedTimeCallEventEntry>();
//   call->waitForSeconds = 2;
//   call->methodToCall = [] { OpenGate(); };
//   EventManagerTools::StartEvent(call);
//
// Entries survive scene loads. There is no cancel: an entry ends by its own step. An error
// (exception) raised inside a step drops that entry silently, so an unset predicate that is
// called drops its entry. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Core.h"

namespace DorvanTools {

enum class EventTimeMode : std::uint8_t { Scaled = 0, Unscaled = 1 };

class EventEntryBase {
public:
    virtual ~EventEntryBase() = default;
    /// Does this frame's work; true when the entry is done. The base answers false.
    virtual bool OperateAndCheck() { return false; }
    /// Called once by StartEvent. The base does nothing.
    virtual void Initialize() {}

    class DelayedFramesCallEventEntry;
    class DelayedTimeCallEventEntry;
    class DelayedPredicateCallEventEntry;
    class InfiniteLoop_PredicateEventEntry;
    class InfiniteLoop_ThresholdEventEntry;
    class InfiniteLoop_DeltaTimeEventEntry;
    class Timer_DeltaTimeEventEntry;
};

/// Calls `methodToCall` in scheduler frame `framesToWait` + 1 after starting.
class EventEntryBase::DelayedFramesCallEventEntry : public EventEntryBase {
public:
    bool OperateAndCheck() override;

    std::function<void()> methodToCall = [] {};
    std::int32_t framesToWait = 1;
};

/// Calls `methodToCall` in the first frame whose scheduler `time` is strictly past the start plus
/// the wait (`waitForSeconds`, or with Unscaled `waitForSeconds` × the time scale).
class EventEntryBase::DelayedTimeCallEventEntry : public EventEntryBase {
public:
    DelayedTimeCallEventEntry();
    bool OperateAndCheck() override;
    /// Measures from the scheduler's `time` of its latest frame.
    void Initialize() override;

    EventTimeMode eventTimeMode = EventTimeMode::Scaled;
    std::function<void()> methodToCall = [] {};
    float waitForSeconds = 0;

private:
    float startTime;
};

/// Calls `methodToCall` in the first frame in which `waitUntil` holds.
class EventEntryBase::DelayedPredicateCallEventEntry : public EventEntryBase {
public:
    bool OperateAndCheck() override;

    std::function<bool()> waitUntil;  // must be set
    std::function<void()> methodToCall = [] {};
};

/// Calls `onFinishCall` in every frame in which `waitEvery` holds, and once more when
/// `killSwitchPredicate` holds, which ends it.
class EventEntryBase::InfiniteLoop_PredicateEventEntry : public EventEntryBase {
public:
    bool OperateAndCheck() override;

    std::function<bool()> waitEvery;            // must be set
    std::function<bool()> killSwitchPredicate;  // must be set
    std::function<void()> onFinishCall = [] {};
};

/// Calls `methodToCall` whenever `time` passes the last call time plus the wait, counted from the
/// platform's start (so the first call may come at once); after a call at T the next comes past
/// T + 2 × wait. Ends, calling `onFinishCall`, when `killSwitchPredicate` holds.
class EventEntryBase::InfiniteLoop_ThresholdEventEntry : public EventEntryBase {
public:
    bool OperateAndCheck() override;

    EventTimeMode eventTimeMode = EventTimeMode::Scaled;
    std::function<bool()> killSwitchPredicate;  // must be set
    std::function<void()> methodToCall = [] {};
    std::function<void()> onFinishCall = [] {};
    float waitForSeconds = 0;

private:
    float lastUpdateTime = 0;
};

/// Calls `methodToCall` every frame until `killSwitchPredicate` holds; then `onFinishCall`.
class EventEntryBase::InfiniteLoop_DeltaTimeEventEntry : public EventEntryBase {
public:
    bool OperateAndCheck() override;

    std::function<bool()> killSwitchPredicate;  // must be set
    std::function<void()> methodToCall = [] {};
    std::function<void()> onFinishCall = [] {};
};

/// Adds the frame's duration ÷ `duration` to its progress each frame and reports it; the last
/// report is exactly 1, followed by `onFinishCall`. A duration of 0 or less reports 1 at once.
class EventEntryBase::Timer_DeltaTimeEventEntry : public EventEntryBase {
public:
    bool OperateAndCheck() override;

    EventTimeMode eventTimeMode = EventTimeMode::Scaled;
    std::function<void(float)> methodToCall = [](float) {};
    std::function<void()> onFinishCall = [] {};
    float duration = 0;

private:
    float t = 0;
};

/// The scheduler: a component on the scene object "EventManagerTools", created by the first
/// StartEvent and kept across scene loads.
class EventManagerTools : public engine::Component {
    ENGINE_COMPONENT(EventManagerTools, engine::Component)
public:
    /// The live scheduler; reads empty before first use and once its object is gone.
    static engine::Ref<EventManagerTools> instance;

    // The frame's time values, copied from the platform at the start of every scheduler frame
    // (0 before the first one): scaled time since start, time scale, scaled and real frame delta.
    static float time;
    static float timeScale;
    static float deltaTime;
    static float unscaledDeltaTime;

    /// Initializes the entry, then appends it to the scheduler (created if there is none). Its
    /// first step comes in the scheduler's next frame. An entry may be started again; it keeps
    /// its private state.
    static void StartEvent(std::shared_ptr<EventEntryBase> entry);

    /// Number of started entries not yet removed; always the size of the live scheduler's list
    /// (0 when there is none).
    static std::int32_t EntriesCount() { return entriesCount; }
    /// The started entries, in order of starting.
    const std::vector<std::shared_ptr<EventEntryBase>>& DeltaUpdateEntries() const {
        return deltaUpdateEntries;
    }

    void OnFrame() override;
    void OnDestroy() override;

private:
    class EngineState;
    static EventManagerTools& Instance();
    static void Init();

    static std::int32_t entriesCount;
    std::vector<std::shared_ptr<EventEntryBase>> deltaUpdateEntries;
};

}  // namespace DorvanTools
