#pragma once
// Resumable routines: C++20 coroutines owned by a component.
//
//   Routine Spawner::SpawnWave() {
//       for (int i = 0; i < 3; ++i) {
//           SpawnOne();
//           co_await WaitSeconds{1.0f};
//       }
//   }
//   StartRoutine(SpawnWave());
//
// A routine runs at once up to its first wait. Waits registered in one frame resume at the
// earliest in the next frame (step 7 of the frame; end-of-frame waits at step 10 of the same
// frame, physics waits after the next physics step). `co_await OtherRoutine()` runs another
// routine inside this one and continues when it returns.
//
// Compiler note: keep resource-owning closures out of co_await expressions (name them first);
// WaitUntil and WaitWhile refuse such temporaries at compile time.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

namespace engine {

class Component;
struct RoutineEntry;

class Routine {
public:
    struct promise_type {
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        std::coroutine_handle<> continuation;  // the routine awaiting this one, if any
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : m_handle(o.m_handle) { o.m_handle = nullptr; }
    Routine& operator=(Routine&& o) noexcept;
    ~Routine();

    /// Awaiting a routine from another routine runs it as a child.
    bool await_ready() const noexcept { return !m_handle || m_handle.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept;
    void await_resume() const noexcept {}

    std::coroutine_handle<promise_type> Release() {
        auto h = m_handle;
        m_handle = nullptr;
        return h;
    }

private:
    explicit Routine(std::coroutine_handle<promise_type> h) : m_handle(h) {}
    std::coroutine_handle<promise_type> m_handle;
};

/// Identifies a started routine; reads as not running once it ended or was stopped.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::uint32_t id) : m_id(id) {}
    std::uint32_t Id() const { return m_id; }
    bool IsValid() const { return m_id != 0; }
    /// True while the routine has not ended.
    bool IsRunning() const;
    bool operator==(const RoutineHandle&) const = default;

    /// Awaiting a handle waits until that routine has ended.
    bool await_ready() const { return !IsRunning(); }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const {}

private:
    std::uint32_t m_id = 0;
};

enum class WaitKind : std::uint8_t {
    None,
    NextFrame,
    ScaledSeconds,
    RealSeconds,
    Until,  // condition true
    While,  // condition false
    EndOfFrame,
    PhysicsStep,
};

namespace detail {
/// Records the wait of the routine that is running now and suspends `h` on it.
void SuspendCurrent(std::coroutine_handle<> h, WaitKind kind, double seconds,
                    std::function<bool()> condition);
}  // namespace detail

/// Waits seconds of scaled time (0 resumes in the next frame).
struct WaitSeconds {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        detail::SuspendCurrent(h, WaitKind::ScaledSeconds, seconds, {});
    }
    void await_resume() const noexcept {}
};

/// Waits seconds of real (unscaled) time.
struct WaitRealSeconds {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        detail::SuspendCurrent(h, WaitKind::RealSeconds, seconds, {});
    }
    void await_resume() const noexcept {}
};

/// Resumes in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        detail::SuspendCurrent(h, WaitKind::NextFrame, 0, {});
    }
    void await_resume() const noexcept {}
};

/// Resumes at the end of this frame, after rendering.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        detail::SuspendCurrent(h, WaitKind::EndOfFrame, 0, {});
    }
    void await_resume() const noexcept {}
};

/// Resumes after the next physics step.
struct NextPhysicsStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        detail::SuspendCurrent(h, WaitKind::PhysicsStep, 0, {});
    }
    void await_resume() const noexcept {}
};

namespace detail {
// GCC 12 destroys a closure temporary that appears inside a co_await expression twice. A closure
// that owns resources (captures a vector, a shared pointer, a function by value) must therefore be
// named before the co_await; closures capturing only `this`, pointers or references are fine.
template <class F>
constexpr bool kSafeConditionArgument =
    std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>;
}  // namespace detail

/// Resumes in the first later frame in which the condition is true.
class WaitUntil {
public:
    template <class F>
    explicit WaitUntil(F&& condition) : m_condition(std::forward<F>(condition)) {
        static_assert(detail::kSafeConditionArgument<F>,
                      "name a condition that owns resources before co_await (see Routine.h)");
    }
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        detail::SuspendCurrent(h, WaitKind::Until, 0, m_condition);
    }
    void await_resume() const noexcept {}

private:
    std::function<bool()> m_condition;
};

/// Resumes in the first later frame in which the condition is false.
class WaitWhile {
public:
    template <class F>
    explicit WaitWhile(F&& condition) : m_condition(std::forward<F>(condition)) {
        static_assert(detail::kSafeConditionArgument<F>,
                      "name a condition that owns resources before co_await (see Routine.h)");
    }
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        detail::SuspendCurrent(h, WaitKind::While, 0, m_condition);
    }
    void await_resume() const noexcept {}

private:
    std::function<bool()> m_condition;
};

/// A result that another module completes later (a web request, a load). Routines await it;
/// it resumes them in the first frame after completion. Copies share the state.
template <class T>
class Completion {
public:
    Completion() : m_state(std::make_shared<State>()) {}
    void Complete(T value) {
        m_state->value = std::move(value);
        m_state->done = true;
    }
    bool IsDone() const { return m_state->done; }
    const T& Value() const { return m_state->value; }

    bool await_ready() const noexcept { return m_state->done; }
    void await_suspend(std::coroutine_handle<> h) const {
        auto state = m_state;
        detail::SuspendCurrent(h, WaitKind::Until, 0, [state] { return state->done; });
    }
    const T& await_resume() const { return m_state->value; }

private:
    struct State {
        bool done = false;
        T value{};
    };
    std::shared_ptr<State> m_state;
};

}  // namespace engine
