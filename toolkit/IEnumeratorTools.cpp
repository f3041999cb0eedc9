// The class is deprecated for callers; its own definition uses it freely.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

#include "toolkit/IEnumeratorTools.h"

namespace DorvanTools {
namespace {

/// Suspends on whichever wait the instruction holds; none means one frame.
struct InstructionAwaiter {
    // A reference is enough because each coroutine below awaits a parameter or local of its own,
    // which lives in its coroutine frame until the routine resumes.
    const IEnumeratorTools::WaitInstruction& wait;

    // Suspends every time: the held wait's own await_ready is not asked, only its await_suspend.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        std::visit(
            [h](const auto& w) {
                // The choice has to be made at compile time, since monostate has no await_suspend
                // and the other branch would not compile for it.
                if constexpr (std::is_same_v<std::decay_t<decltype(w)>, std::monostate>) {
                    engine::NextFrame{}.await_suspend(h);
                } else {
                    w.await_suspend(h);
                }
            },
            wait);
    }
    void await_resume() const noexcept {}
};

float StepLength(IEnumeratorTools::TimerIteration iteration) {
    const engine::Time& time = engine::Engine::Get().GetTime();
    switch (iteration) {
        case IEnumeratorTools::TimerIteration::DeltaTime: return time.Delta();
        case IEnumeratorTools::TimerIteration::UnscaledDeltaTime: return time.RealDelta();
        case IEnumeratorTools::TimerIteration::FixedDeltaTime: return time.PhysicsStep();
        case IEnumeratorTools::TimerIteration::FixedUnscaledDeltaTime: return time.RealPhysicsStep();
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer; a step of
    // 0 leaves a timer's progress where it is.
    return 0;
}

// Must agree with StepLength: a physics step length has to be added once per physics step, or
// progress would drift with the frame rate.
bool WaitsForPhysics(IEnumeratorTools::TimerIteration iteration) {
    return iteration == IEnumeratorTools::TimerIteration::FixedDeltaTime ||
           iteration == IEnumeratorTools::TimerIteration::FixedUnscaledDeltaTime;
}

}  // namespace

ENGINE_DEFINE_TYPE(IEnumeratorTools)

engine::Ref<IEnumeratorTools> IEnumeratorTools::instance;

// Tries the cached component, then one already in the world, then makes its own. The cached
// reference reads empty once its object is gone, so the next operation repeats the search instead
// of using a dead component.
IEnumeratorTools& IEnumeratorTools::Instance() {
    if (instance) return *instance;
    engine::World& world = engine::Engine::Get().GetWorld();
    // One found in a scene is used as it is and goes with its scene.
    if (IEnumeratorTools* found = world.FindFirst<IEnumeratorTools>()) {
        instance = found;
        return *found;
    }
    engine::SceneObject& object = world.CreateObject("IEnumerator Tools");
    IEnumeratorTools& tools = object.AddComponent<IEnumeratorTools>();
    // Without this the new object would go with its scene, and `instance` would read empty again.
    world.KeepAcrossLoads(object);
    instance = &tools;
    return tools;
}

engine::RoutineHandle IEnumeratorTools::DelayedCall(std::function<void()> methodToCall,
                                                    WaitInstruction waitType) {
    IEnumeratorTools& tools = Instance();
    // The arguments are moved into the coroutine's by-value parameters, so its frame owns the
    // callback and the wait after this function has returned.
    return tools.StartRoutine(tools.RunDelayedCall(std::move(methodToCall), std::move(waitType)));
}

// The options stay shared with the caller, which is how a change made through the caller's pointer
// reaches the running loop.
engine::RoutineHandle IEnumeratorTools::InfiniteLoop(std::function<void()> methodToCall,
                                                     std::shared_ptr<InfiniteLoopOptions> options) {
    IEnumeratorTools& tools = Instance();
    return tools.StartRoutine(tools.RunInfiniteLoop(std::move(methodToCall), std::move(options)));
}

engine::RoutineHandle IEnumeratorTools::Timer(float duration, std::function<void(float)> methodToCall,
                                              std::shared_ptr<TimerOptions> options) {
    IEnumeratorTools& tools = Instance();
    return tools.StartRoutine(tools.RunTimer(duration, std::move(methodToCall), std::move(options)));
}

void IEnumeratorTools::Stop(engine::RoutineHandle handle) {
    // Asks TryGet and does not go through Instance(), so stopping after the engine has ended does
    // nothing and never creates a component.
    if (engine::Engine* e = engine::Engine::TryGet(); e && handle.IsValid()) e->Routines().Stop(handle.Id());
}

engine::Routine IEnumeratorTools::RunDelayedCall(std::function<void()> methodToCall,
                                                 WaitInstruction waitType) {
    co_await InstructionAwaiter{waitType};
    methodToCall();
}

engine::Routine IEnumeratorTools::RunInfiniteLoop(std::function<void()> methodToCall,
                                                  std::shared_ptr<InfiniteLoopOptions> options) {
    if (!options) options = std::make_shared<InfiniteLoopOptions>();
    for (;;) {
        // Tested at the top of each pass. If it already holds at the start, `methodToCall` never
        // runs. If it turns true during a wait, After still makes the call that follows the wait,
        // while Before ends without another.
        if (options->killSwitchPredicate && options->killSwitchPredicate()) {
            if (options->onFinishCall) options->onFinishCall();
            co_return;
        }
        // `callOrder` is read here and again after the wait. Switching from Before to After during
        // the wait gives two calls in that pass; switching from After to Before gives none.
        if (options->callOrder == CallOrder::Before) methodToCall();
        // A copy: the caller may replace the wait while this one is pending.
        WaitInstruction wait = options->waitType;
        co_await InstructionAwaiter{wait};
        if (options->callOrder == CallOrder::After) methodToCall();
    }
}

engine::Routine IEnumeratorTools::RunTimer(float duration, std::function<void(float)> methodToCall,
                                           std::shared_ptr<TimerOptions> options) {
    if (!options) options = std::make_shared<TimerOptions>();
    float progress = 0;
    // Without length the timer is over at once: it reports only 1.
    if (duration > 0) {
        // With a duration of 2 and steps of 0.5, progress grows by 0.25: the loop reports 0, 0.25,
        // 0.5 and 0.75, waits once more, and leaves with progress at 1.
        while (progress < 1) {
            methodToCall(progress);
            // Read before waiting: the step that is about to be waited for.
            progress += StepLength(options->timerIteration) / duration;
            if (WaitsForPhysics(options->timerIteration)) {
                co_await engine::NextPhysicsStep{};
            } else {
                co_await engine::EndOfFrame{};
            }
        }
    }
    // Reported outside the loop so that the last value is exactly 1 even when a long step carries
    // progress past it, say from 0.9 to 1.2. A timer stopped earlier gets neither this report nor
    // `onFinishCall`.
    methodToCall(1.0f);
    if (options->onFinishCall) options->onFinishCall();
}

}  // namespace DorvanTools
