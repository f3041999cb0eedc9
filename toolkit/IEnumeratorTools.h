#pragma once
// IEnumeratorTools: one-call resumable routines on a shared, persistent component, for code that
// has no component of its own: a delayed call, an endless loop with a kill switch, and a progress
// timer. Each operation starts its routine at once (it runs up to its first wait) and returns the
// routine's handle, which stops it through engine::Component::StopRoutine or
// IEnumeratorTools::Stop. An error raised by a callback or predicate ends that routine only.
//
// Superseded by EventManagerTools; both remain usable. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <variant>

#include "platform/core/Core.h"
#include "toolkit/SpriteDownload.h"

namespace DorvanTools {

class [[deprecated(
    "IEnumeratorTools are deprecated, please use EventManagerTools instead.")]] IEnumeratorTools
    : public engine::Component {
    ENGINE_COMPONENT(IEnumeratorTools, engine::Component)
public:
    /// Step length added per step, and the wait between steps.
    enum class TimerIteration : std::int32_t {
        DeltaTime = 0,               // scaled frame duration; end of frame
        UnscaledDeltaTime = 1,       // real frame duration; end of frame
        FixedDeltaTime = 2,          // scaled physics step length; next physics step
        FixedUnscaledDeltaTime = 3,  // real physics step length; next physics step
    };
    enum class CallOrder : std::int32_t {
        Before = 0,  // call, then wait
        After = 1,   // wait, then call
    };

    /// One of the platform's routine waits; none (monostate) means one frame.
    using WaitInstruction =
        std::variant<std::monostate, engine::NextFrame, engine::EndOfFrame, engine::NextPhysicsStep,
                     engine::WaitSeconds, engine::WaitRealSeconds, engine::WaitUntil, engine::WaitWhile>;

    /// Read afresh at every step of the loop, so its fields may be changed while it runs.
    class InfiniteLoopOptions {
    public:
        CallOrder callOrder = CallOrder::Before;
        WaitInstruction waitType;                   // none: one frame
        std::function<bool()> killSwitchPredicate;  // none: never ends
        std::function<void()> onFinishCall;         // none: nothing
    };

    class TimerOptions {
    public:
        TimerIteration timerIteration = TimerIteration::DeltaTime;
        std::function<void()> onFinishCall;  // none: nothing
    };

    /// The shared component; reads empty before first use and once its object is gone.
    static engine::Ref<IEnumeratorTools> instance;

    /// Waits once with `waitType`, then calls `methodToCall`.
    static engine::RoutineHandle DelayedCall(std::function<void()> methodToCall,
                                             WaitInstruction waitType = {});
    /// Until the kill switch holds: with Before call then wait, with After wait then call. When
    /// the kill switch holds, `onFinishCall` runs and the loop ends. Null options: the defaults.
    static engine::RoutineHandle InfiniteLoop(std::function<void()> methodToCall,
                                              std::shared_ptr<InfiniteLoopOptions> options = nullptr);
    /// Reports 0, then rising values below 1 (the step length ÷ `duration` added per step), then
    /// exactly 1, then calls `onFinishCall`. A duration of 0 or less reports only 1, at once.
    /// Null options: the defaults.
    static engine::RoutineHandle Timer(float duration, std::function<void(float)> methodToCall,
                                       std::shared_ptr<TimerOptions> options = nullptr);
    /// Downloads an image and hands it back as a sprite of the image's size, pivot centred (see
    /// SpriteDownload.h: a failed request or bytes that are not an image are logged and give no
    /// sprite).
    static engine::RoutineHandle DownloadSprite(std::string url, SpriteCallback sprite) {
        return Instance().StartRoutine(DownloadSpriteRoutine(std::move(url), std::move(sprite)));
    }
    /// Stops a routine started by these operations; nothing happens when it has ended.
    static void Stop(engine::RoutineHandle handle);

private:
    static IEnumeratorTools& Instance();
    engine::Routine RunDelayedCall(std::function<void()> methodToCall, WaitInstruction waitType);
    engine::Routine RunInfiniteLoop(std::function<void()> methodToCall,
                                    std::shared_ptr<InfiniteLoopOptions> options);
    engine::Routine RunTimer(float duration, std::function<void(float)> methodToCall,
                             std::shared_ptr<TimerOptions> options);
};

}  // namespace DorvanTools
