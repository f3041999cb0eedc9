#include "toolkit/SequenceBuilder.h"

#include <algorithm>
#include <exception>

namespace DorvanTools {
namespace {

float UnscaledClock() { return engine::Engine::Get().GetTime().RealSinceStart(); }
float TimeScale() { return engine::Engine::Get().GetTime().TimeScale(); }
std::int64_t FrameCounter() {
    return static_cast<std::int64_t>(engine::Engine::Get().GetTime().FrameCount());
}

}  // namespace

// --- steps ---------------------------------------------------------------------------------

SequenceBuilder::SequenceWaitForSeconds::SequenceWaitForSeconds(float seconds_, bool ignoreTimeScale_)
    : seconds(seconds_), ignoreTimeScale(ignoreTimeScale_), startTime(UnscaledClock()) {}

bool SequenceBuilder::SequenceWaitForSeconds::IsEventFinished() {
    float elapsed = UnscaledClock() - startTime;
    // The whole span is scaled by the current value, so a pause does not lengthen the wait.
    if (!ignoreTimeScale) elapsed *= TimeScale();
    return elapsed >= seconds;
}

SequenceBuilder::SequenceWaitForFrames::SequenceWaitForFrames(std::int32_t frameCount_)
    : frameCount(frameCount_), startFrame(FrameCounter()) {}

bool SequenceBuilder::SequenceWaitForFrames::IsEventFinished() {
    return FrameCounter() - startFrame >= frameCount;
}

SequenceBuilder::SequenceTimer::SequenceTimer(float duration_, std::function<void(float)> action_,
                                              TimerIterationMode iterationMode_)
    : duration(duration_),
      action(std::move(action_)),
      iterationMode(iterationMode_),
      startTime(UnscaledClock()) {}

void SequenceBuilder::SequenceTimer::Update() {
    float elapsed = UnscaledClock() - startTime;
    if (iterationMode != TimerIterationMode::DeltaUnscaled) elapsed *= TimeScale();
    // A timer without length is over at once (and 0 / 0 must never reach the callback).
    t = duration > 0 ? std::min(elapsed / duration, 1.0f) : 1.0f;
    action(t);
}

// --- builder -------------------------------------------------------------------------------

std::shared_ptr<SequenceBuilder> SequenceBuilder::Sequence() {
    return std::shared_ptr<SequenceBuilder>(new SequenceBuilder());
}

std::shared_ptr<SequenceBuilder> SequenceBuilder::Enqueue(std::unique_ptr<SequenceEvent> step) {
    events.push_back(std::move(step));
    return shared_from_this();
}

std::shared_ptr<SequenceBuilder> SequenceBuilder::Append(std::function<void()> action) {
    return Enqueue(std::make_unique<SequenceAction>(std::move(action)));
}

std::shared_ptr<SequenceBuilder> SequenceBuilder::WaitForSeconds(float seconds, bool ignoreTimeScale) {
    return Enqueue(std::make_unique<SequenceWaitForSeconds>(seconds, ignoreTimeScale));
}

std::shared_ptr<SequenceBuilder> SequenceBuilder::WaitUntil(std::function<bool()> waitUntil) {
    return Enqueue(std::make_unique<SequenceWaitUntil>(std::move(waitUntil)));
}

std::shared_ptr<SequenceBuilder> SequenceBuilder::Timer(float duration, std::function<void(float)> callback,
                                                        TimerIterationMode iterationMode) {
    return Enqueue(std::make_unique<SequenceTimer>(duration, std::move(callback), iterationMode));
}

std::shared_ptr<SequenceBuilder> SequenceBuilder::WaitForFrames(std::int32_t frameCount) {
    return Enqueue(std::make_unique<SequenceWaitForFrames>(frameCount));
}

std::shared_ptr<SequenceBuilder> SequenceBuilder::Run() {
    if (events.empty()) {
        engine::log::Warning(kEmptyRunWarning);
        return shared_from_this();
    }
    SequencerTools::AddSequenceBuilder(shared_from_this());
    return shared_from_this();
}

void SequenceBuilder::Destroy() { SequencerTools::RemoveSequenceBuilder(*this); }

// One advance. Steps that are over hand on to the next within the same advance, so a wait that
// is already over costs no frame and a step after a wait runs in the frame the wait ends. Errors
// from the finished test of step 1 end the sequence silently; errors from callbacks and from the
// later tests leave to the runner, and the sequence stays registered (a failed callback step
// counts as run).
void SequenceBuilder::Update() {
    for (;;) {
        // 1. Take the next step when there is none or the current one is over.
        bool takeNext = !currentRunningEvent;
        if (!takeNext) {
            try {
                takeNext = currentRunningEvent->IsEventFinished();
            } catch (...) {
                SequencerTools::RemoveSequenceBuilder(*this);
                return;
            }
        }
        if (takeNext) {
            if (events.empty()) {
                SequencerTools::RemoveSequenceBuilder(*this);
                return;
            }
            currentRunningEvent = std::move(events.front());
            events.pop_front();
        }
        // 2.
        currentRunningEvent->Update();
        // 3. The last step is over: done in this very advance.
        if (events.empty() && currentRunningEvent->IsEventFinished()) {
            SequencerTools::RemoveSequenceBuilder(*this);
            return;
        }
        // 4. The current step goes on next frame; 5. otherwise hand on to the next step.
        if (!currentRunningEvent->IsEventFinished()) return;
    }
}

// --- runner --------------------------------------------------------------------------------

ENGINE_DEFINE_TYPE(SequencerTools)

engine::Ref<SequencerTools> SequencerTools::instance;

void SequencerTools::Init() {
    engine::World& world = engine::Engine::Get().GetWorld();
    engine::SceneObject& object = world.CreateObject("Sequencer Tools");
    SequencerTools& runner = object.AddComponent<SequencerTools>();
    instance = &runner;
    world.KeepAcrossLoads(object);
    engine::Ref<SequencerTools> self(runner);
    runner.m_sceneLoadedHandler =
        engine::Engine::Get().GetScenes().sceneLoaded.Add([self](const std::string&) {
            if (SequencerTools* r = self.Get()) r->OnSceneLoaded();
        });
}

SequencerTools& SequencerTools::Instance() {
    if (!instance) Init();
    return *instance;
}

void SequencerTools::AddSequenceBuilder(std::shared_ptr<SequenceBuilder> sequenceBuilder) {
    Instance().sequences.push_back(std::move(sequenceBuilder));
}

void SequencerTools::RemoveSequenceBuilder(const SequenceBuilder& sequenceBuilder) {
    SequencerTools& runner = Instance();
    auto& list = runner.sequences;
    auto it =
        std::find_if(list.begin(), list.end(), [&](const auto& s) { return s.get() == &sequenceBuilder; });
    if (it == list.end()) return;
    std::ptrdiff_t index = it - list.begin();
    list.erase(it);
    if (index < runner.m_walkIndex) --runner.m_walkIndex;
}

void SequencerTools::OnSceneLoaded() {
    sequences.clear();
    if (m_walkIndex >= 0) m_walkIndex = -1;  // a load from inside a step ends this frame's walk
}

void SequencerTools::OnFrame() {
    // Backwards, so that a sequence removing itself does not disturb the walk.
    try {
        for (m_walkIndex = std::ssize(sequences) - 1; m_walkIndex >= 0; --m_walkIndex) {
            m_walkIndex = std::min(m_walkIndex, std::ssize(sequences) - 1);
            if (m_walkIndex < 0) break;
            // Held here: the list may drop its reference during the advance.
            std::shared_ptr<SequenceBuilder> sequence = sequences[static_cast<std::size_t>(m_walkIndex)];
            sequence->Update();
        }
    } catch (const std::exception& e) {
        // The sequences not yet walked advance next frame; the failing one stays registered.
        engine::log::Error(std::string("Sequencer Tools: a sequence step failed: ") + e.what());
    } catch (...) {
        engine::log::Error("Sequencer Tools: a sequence step failed with an unknown error");
    }
    m_walkIndex = -1;
}

void SequencerTools::OnDestroy() {
    if (engine::Engine* e = engine::Engine::TryGet()) e->GetScenes().sceneLoaded.Remove(m_sceneLoadedHandler);
    sequences.clear();
}

}  // namespace DorvanTools
