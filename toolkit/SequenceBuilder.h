#pragma once
// SequenceBuilder: a fluent, one-shot chain of steps (callbacks, waits on seconds, frames or a
// condition, and progress timers), advanced once per frame by the persistent runner SequencerTools.
//
//   SequenceBuilder::Sequence()->WaitForSeconds(3)->Append([] { ShowInterstitial(); })->Run();
//
// Every step records its start when it is appended, not when it becomes current, so all waits and
// timers of one sequence measure from the moment they were appended. Within one advance, steps
// that are already over cost no frame: consecutive callbacks all run in the same frame.
//
// Main thread only, while an engine exists.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Core.h"

namespace DorvanTools {

class SequenceBuilder : public std::enable_shared_from_this<SequenceBuilder> {
public:
    enum class TimerIterationMode : std::int32_t {
        Delta = 0,          // elapsed time is scaled by the time scale
        DeltaUnscaled = 1,  // elapsed time is real time
    };

    /// Base of all steps. A step that overrides neither operation is over once updated.
    class SequenceEvent {
    public:
        virtual ~SequenceEvent() = default;
        virtual void Update() {}
        virtual bool IsEventFinished() { return true; }
    };

    class SequenceAction : public SequenceEvent {
    public:
        explicit SequenceAction(std::function<void()> action_) : action(std::move(action_)) {}
        void Update() override { action(); }

        std::function<void()> action;
    };

    /// Over once `seconds` have passed since it was appended: real time, multiplied by the time
    /// scale in force at the test unless `ignoreTimeScale` (the whole span is rescaled).
    class SequenceWaitForSeconds : public SequenceEvent {
    public:
        SequenceWaitForSeconds(float seconds_, bool ignoreTimeScale_);
        bool IsEventFinished() override;

        float seconds;
        bool ignoreTimeScale;

    private:
        float startTime;  // unscaled clock when appended
    };

    /// Over when the predicate answers true; it is asked every time the test is made.
    class SequenceWaitUntil : public SequenceEvent {
    public:
        explicit SequenceWaitUntil(std::function<bool()> waitUntil_) : waitUntil(std::move(waitUntil_)) {}
        bool IsEventFinished() override { return waitUntil(); }

        std::function<bool()> waitUntil;
    };

    /// Over once the frame counter has moved `frameCount` frames past its value when appended.
    class SequenceWaitForFrames : public SequenceEvent {
    public:
        explicit SequenceWaitForFrames(std::int32_t frameCount_);
        bool IsEventFinished() override;

        std::int32_t frameCount;

    private:
        std::int64_t startFrame;  // frame counter when appended
    };

    /// Calls `action` once per advance with the progress since it was appended, from 0 up to
    /// exactly 1; over once it has reported 1. A duration of 0 or less reports 1 at once.
    class SequenceTimer : public SequenceEvent {
    public:
        SequenceTimer(float duration_, std::function<void(float)> action_, TimerIterationMode iterationMode_);
        void Update() override;
        bool IsEventFinished() override { return t >= 1.0f; }

        float duration;
        std::function<void(float)> action;
        TimerIterationMode iterationMode;

    private:
        float startTime;  // unscaled clock when appended
        float t = 0;      // last progress handed to `action`
    };

    /// A new builder with an empty queue.
    static std::shared_ptr<SequenceBuilder> Sequence();

    // Step-adding operations queue one step and return this builder, so calls chain.
    // Callbacks and predicates must not be empty.
    std::shared_ptr<SequenceBuilder> Append(std::function<void()> action);
    /// Seconds of scaled time (real time with `ignoreTimeScale`), counted from now.
    std::shared_ptr<SequenceBuilder> WaitForSeconds(float seconds, bool ignoreTimeScale = false);
    std::shared_ptr<SequenceBuilder> WaitUntil(std::function<bool()> waitUntil);
    /// Reports progress 0..1 over `duration` seconds counted from now.
    std::shared_ptr<SequenceBuilder> Timer(float duration, std::function<void(float)> callback,
                                           TimerIterationMode iterationMode = TimerIterationMode::Delta);
    std::shared_ptr<SequenceBuilder> WaitForFrames(std::int32_t frameCount);

    /// Registers the sequence with the runner; its first advance comes in the runner's next frame
    /// hook. An empty queue logs a warning and registers nothing. Running twice registers twice.
    std::shared_ptr<SequenceBuilder> Run();
    /// Removes one registration from the runner; the remaining steps stay, a later Run() goes on.
    void Destroy();
    /// One advance (see SequenceBuilder.cpp); called only by the runner, once per frame per
    /// registration.
    void Update();

    /// Steps not yet taken from the queue.
    std::size_t PendingEventCount() const { return events.size(); }

    static constexpr const char* kEmptyRunWarning =
        "No events were registered to the sequence, please register events or remove unnecessary code.";

private:
    SequenceBuilder() = default;
    std::shared_ptr<SequenceBuilder> Enqueue(std::unique_ptr<SequenceEvent> step);

    std::deque<std::unique_ptr<SequenceEvent>> events;
    std::unique_ptr<SequenceEvent> currentRunningEvent;
};

/// The one runner of all sequences: a component on the scene object "Sequencer Tools", created on
/// first use and kept across scene loads. Every scene load drops all running sequences.
class SequencerTools : public engine::Component {
    ENGINE_COMPONENT(SequencerTools, engine::Component)
public:
    /// The live runner; reads empty before first use and once its object is gone.
    static engine::Ref<SequencerTools> instance;

    /// Appends a registration (duplicates allowed); creates the runner if needed.
    static void AddSequenceBuilder(std::shared_ptr<SequenceBuilder> sequenceBuilder);
    /// Removes the first registration of the sequence, if any; creates the runner if needed.
    static void RemoveSequenceBuilder(const SequenceBuilder& sequenceBuilder);

    /// Registered sequences in order of registration; the list keeps them alive.
    const std::vector<std::shared_ptr<SequenceBuilder>>& Sequences() const { return sequences; }

    void OnFrame() override;
    void OnDestroy() override;

private:
    static SequencerTools& Instance();
    static void Init();
    void OnSceneLoaded();

    std::vector<std::shared_ptr<SequenceBuilder>> sequences;
    // Index of the sequence being advanced while the frame hook walks, else -1. Removals below it
    // move it down so that the walk neither skips nor repeats a sequence and never reads past the
    // end of the list.
    std::ptrdiff_t m_walkIndex = -1;
    engine::CallbackList<const std::string&>::HandlerId m_sceneLoadedHandler = 0;
};

}  // namespace DorvanTools
