/*
 * Runs coroutine routines for components and decides at which frame step a suspended one
 * continues. Start runs a routine at once up to its first wait; awaiters reach the scheduler
 * through SuspendCurrent, which records the wait in the running entry, and AfterResume then puts
 * the entry in the frame, physics or end-of-frame queue. The three queues are walked by Process,
 * which resumes the entries that Ready accepts. Two globals name the entry and scheduler in
 * control, so awaiters need no reference to either.
 */
#include "platform/core/RoutineScheduler.h"

#include <exception>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace engine {
namespace {
// Frame deltas and waits are floats accumulated in doubles; a wait of 0.3 s must not miss the
// frame whose clock reads 0.3 by a rounding error.
constexpr double kTimeTolerance = 1e-5;
// Both are set by Resume while a routine's code executes and are null outside it. They are plain
// globals without locking, so schedulers must share one thread.
RoutineEntry* g_running = nullptr;
RoutineScheduler* g_runningScheduler = nullptr;

RoutineEntry::Queue QueueOf(WaitKind kind) {
    switch (kind) {
        case WaitKind::EndOfFrame: return RoutineEntry::kEndOfFrameQueue;
        case WaitKind::PhysicsStep: return RoutineEntry::kPhysicsQueue;
        case WaitKind::None: return RoutineEntry::kNoQueue;
        default: return RoutineEntry::kFrameQueue;
    }
}
}  // namespace

// --- Routine -------------------------------------------------------------------------------

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (m_handle) m_handle.destroy();
        m_handle = o.m_handle;
        o.m_handle = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (m_handle) m_handle.destroy();
}

std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<> parent) noexcept {
    m_handle.promise().continuation = parent;
    return m_handle;  // symmetric transfer: the child runs now
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    RoutineEntry* e = g_running;
    auto next = h.promise().continuation;
    // After an error the parent is not continued: control returns to Resume, and AfterResume ends
    // the whole chain. Otherwise the parent becomes the current routine and runs on directly.
    if (next && !(e && e->failed)) {
        if (e) e->current = next;
        return next;
    }
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    std::string what = "unknown error";
    try {
        throw;
    } catch (const std::exception& ex) {
        what = ex.what();
    } catch (...) {
    }
    std::string owner = g_running && g_running->owner ? g_running->owner->GetName() : std::string("?");
    log::Error("Routine on '" + owner + "' ended by an error: " + what);
    if (g_runningScheduler) g_runningScheduler->MarkFailed();
}

bool RoutineHandle::IsRunning() const {
    Engine* engine = Engine::TryGet();
    return m_id != 0 && engine && engine->Routines().IsRunning(m_id);
}

void RoutineHandle::await_suspend(std::coroutine_handle<> h) const {
    RoutineHandle self = *this;
    detail::SuspendCurrent(h, WaitKind::Until, 0, [self] { return !self.IsRunning(); });
}

namespace detail {
void SuspendCurrent(std::coroutine_handle<> h, WaitKind kind, double seconds,
                    std::function<bool()> condition) {
    if (!g_runningScheduler) {
        log::Error("A routine wait was awaited outside a running routine");
        return;
    }
    g_runningScheduler->Suspend(h, kind, seconds, std::move(condition));
}
}  // namespace detail

// --- RoutineScheduler ----------------------------------------------------------------------

RoutineScheduler::~RoutineScheduler() {
    for (auto& [id, e] : m_byId) {
        if (e->root) e->root.destroy();
        e->dead = true;
    }
    for (auto& q : m_queues)
        for (RoutineEntry* e : q)
            if (e && e->dead && e->queue == (&q - m_queues)) delete e;
    // Entries not in any queue were deleted when they ended; those listed in m_byId but queued
    // nowhere cannot exist (every live entry is queued once it suspends).
}

RoutineEntry* RoutineScheduler::Running() { return g_running; }

void RoutineScheduler::MarkFailed() {
    if (g_running) g_running->failed = true;
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    auto root = routine.Release();
    if (!root) return {};
    auto* e = new RoutineEntry;
    e->id = m_nextId++;
    // Id 0 is skipped on wrap-around, 4294967295 being followed by 1, because
    // RoutineHandle::IsRunning takes 0 for no routine.
    if (m_nextId == 0) m_nextId = 1;
    e->owner = &owner;
    e->root = root;
    e->current = root;
    m_byId[e->id] = e;
    owner.m_routines.push_back(e->id);
    // Made before Resume, which deletes the entry if the routine ends without waiting. The id is
    // already registered, so the routine can be stopped or queried from its own code.
    RoutineHandle handle(e->id);
    Resume(*e);
    return handle;
}

void RoutineScheduler::Suspend(std::coroutine_handle<> h, WaitKind kind, double seconds,
                               std::function<bool()> condition) {
    RoutineEntry* e = g_running;
    if (!e) return;
    e->current = h;
    e->wait = kind;
    e->frame = m_time.FrameCount();
    e->physicsStep = m_time.PhysicsStepCount();
    e->pass = m_pass;
    e->condition = std::move(condition);
    // Example: a wait of 0.3 s registered at 10.0 gives until = 10.3, and Ready accepts a clock of
    // about 10.29999 or more. Ready also asks for a later frame, so even a wait of 0 s does not
    // end in the same one.
    if (kind == WaitKind::ScaledSeconds) e->until = m_time.PreciseSinceStart() + seconds;
    if (kind == WaitKind::RealSeconds) e->until = m_time.PreciseRealSinceStart() + seconds;
}

void RoutineScheduler::Resume(RoutineEntry& e) {
    // Start may be called from inside a routine, so resumes nest; the outer entry is put back
    // afterwards.
    RoutineEntry* prevEntry = g_running;
    RoutineScheduler* prevScheduler = g_runningScheduler;
    g_running = &e;
    g_runningScheduler = this;
    e.running = true;
    // Cleared so that AfterResume can tell whether the routine registered a new wait before it
    // gave up control.
    e.wait = WaitKind::None;
    e.condition = nullptr;
    e.current.resume();
    e.running = false;
    g_running = prevEntry;
    g_runningScheduler = prevScheduler;
    AfterResume(e);
}

void RoutineScheduler::AfterResume(RoutineEntry& e) {
    // A wait still at None means the routine suspended without going through Suspend, so Ready
    // would never accept it; it is ended as well.
    if (e.root.done() || e.failed || e.stopRequested || e.wait == WaitKind::None) {
        Kill(e);
        return;
    }
    RoutineEntry::Queue target = QueueOf(e.wait);
    // An entry that waits again on the same queue keeps its slot, and so its turn among the other
    // routines.
    if (e.queue != target) {
        // The slot in the old queue goes at that queue's next compaction.
        e.queue = target;
        m_queues[target].push_back(&e);
    }
}

void RoutineScheduler::Kill(RoutineEntry& e) {
    if (e.dead) return;
    if (e.running) {
        e.stopRequested = true;  // destroyed once it suspends
        return;
    }
    // Frees the nested chain too: a child Routine held in its parent's frame destroys its own
    // frame in its destructor.
    if (e.root) e.root.destroy();
    e.root = nullptr;
    e.dead = true;
    e.condition = nullptr;
    m_byId.erase(e.id);
    if (e.owner) std::erase(e.owner->m_routines, e.id);
    // A queued entry still has a slot pointing at it, so Process deletes it during compaction; one
    // that ended in its first run was never queued and is freed here.
    if (e.queue == RoutineEntry::kNoQueue) delete &e;
}

void RoutineScheduler::Stop(std::uint32_t id) {
    auto it = m_byId.find(id);
    if (it != m_byId.end()) Kill(*it->second);
}

bool RoutineScheduler::IsRunning(std::uint32_t id) const {
    auto it = m_byId.find(id);
    return it != m_byId.end() && !it->second->stopRequested;
}

bool RoutineScheduler::Ready(const RoutineEntry& e) const {
    // EndOfFrame has no counter to compare, so this test alone keeps a routine started during the
    // end-of-frame pass from being resumed in that same pass.
    if (e.pass == m_pass) return false;  // registered during this very pass
    switch (e.wait) {
        case WaitKind::NextFrame: return m_time.FrameCount() > e.frame;
        case WaitKind::ScaledSeconds:
            return m_time.FrameCount() > e.frame && m_time.PreciseSinceStart() >= e.until - kTimeTolerance;
        case WaitKind::RealSeconds:
            return m_time.FrameCount() > e.frame &&
                   m_time.PreciseRealSinceStart() >= e.until - kTimeTolerance;
        case WaitKind::Until: return m_time.FrameCount() > e.frame && e.condition && e.condition();
        case WaitKind::While: return m_time.FrameCount() > e.frame && !(e.condition && e.condition());
        case WaitKind::EndOfFrame: return true;
        case WaitKind::PhysicsStep: return m_time.PhysicsStepCount() > e.physicsStep;
        case WaitKind::None: return false;
    }
    return false;
}

void RoutineScheduler::Process(std::vector<RoutineEntry*>& queue, RoutineEntry::Queue which) {
    ++m_pass;
    // Index walk: routines started or moved here during the pass are appended and seen, but a
    // wait registered in this pass is never ready in it (frame and step counters).
    for (std::size_t i = 0; i < queue.size(); ++i) {
        RoutineEntry* e = queue[i];
        // An earlier routine in this pass may have stopped this one; its slot stays until the
        // compaction below.
        if (e->dead || e->queue != which || e->running) continue;
        bool ready = false;
        try {
            ready = Ready(*e);
        } catch (const std::exception& ex) {
            log::Error(std::string("Routine wait condition failed: ") + ex.what());
            Kill(*e);
            continue;
        }
        if (ready) Resume(*e);
    }
    // Closes the gaps in order: with A waiting, B dead and C moved elsewhere, three slots shrink
    // to A alone, B is deleted and C is left to its new queue.
    std::size_t out = 0;
    for (RoutineEntry* e : queue) {
        if (e->queue == which && !e->dead) {
            queue[out++] = e;
        } else if (e->dead && e->queue == which) {
            delete e;
        }
    }
    queue.resize(out);
}

void RoutineScheduler::ResumeFrameWaits() {
    Process(m_queues[RoutineEntry::kFrameQueue], RoutineEntry::kFrameQueue);
}
void RoutineScheduler::ResumePhysicsWaits() {
    Process(m_queues[RoutineEntry::kPhysicsQueue], RoutineEntry::kPhysicsQueue);
}
void RoutineScheduler::ResumeEndOfFrameWaits() {
    Process(m_queues[RoutineEntry::kEndOfFrameQueue], RoutineEntry::kEndOfFrameQueue);
}

}  // namespace engine
