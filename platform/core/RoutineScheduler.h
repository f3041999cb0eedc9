#pragma once
// Internal: keeps the suspended routines of one engine and resumes them at their frame steps.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/core/Routine.h"

namespace engine {

class Component;
class Time;

struct RoutineEntry {
    enum Queue : std::int8_t { kNoQueue = -1, kFrameQueue = 0, kPhysicsQueue = 1, kEndOfFrameQueue = 2 };

    std::uint32_t id = 0;
    Component* owner = nullptr;
    std::coroutine_handle<Routine::promise_type> root;
    std::coroutine_handle<> current;  // the innermost suspended routine
    WaitKind wait = WaitKind::None;
    double until = 0;
    std::uint64_t frame = 0;        // frame in which the wait was registered
    std::uint64_t physicsStep = 0;  // physics step in which the wait was registered
    std::uint64_t pass = 0;         // resume pass in which the wait was registered
    std::function<bool()> condition;
    Queue queue = kNoQueue;
    bool running = false;
    bool failed = false;
    bool stopRequested = false;
    bool dead = false;
};

class RoutineScheduler {
public:
    explicit RoutineScheduler(const Time& time) : m_time(time) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle Start(Component& owner, Routine routine);
    void Stop(std::uint32_t id);
    bool IsRunning(std::uint32_t id) const;

    void ResumeFrameWaits();
    void ResumePhysicsWaits();
    void ResumeEndOfFrameWaits();
    /// Number of routines that have not ended (for tests and the headless summary).
    std::size_t Count() const { return m_byId.size(); }

    // Called from awaiters through detail::SuspendCurrent.
    void Suspend(std::coroutine_handle<> h, WaitKind kind, double seconds, std::function<bool()> condition);
    static RoutineEntry* Running();
    void MarkFailed();

private:
    void Resume(RoutineEntry& e);
    void AfterResume(RoutineEntry& e);
    void Kill(RoutineEntry& e);
    bool Ready(const RoutineEntry& e) const;
    void Process(std::vector<RoutineEntry*>& queue, RoutineEntry::Queue which);

    const Time& m_time;
    std::vector<RoutineEntry*> m_queues[3];
    std::unordered_map<std::uint32_t, RoutineEntry*> m_byId;
    std::uint32_t m_nextId = 1;
    std::uint64_t m_pass = 0;
};

}  // namespace engine
