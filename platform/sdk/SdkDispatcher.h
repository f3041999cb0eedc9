#pragma once
// Delivers SDK work on the main thread: a process-wide queue that the SdkEventPump module of
// the running engine empties at step 8 of every frame. SDKs post their events here, from any
// thread, and their delayed work (a load that takes a second) with a delay in real seconds.
//
// Each pump runs what was due when it began, in order of due time, then of posting; work
// posted while it runs waits for the next pump, so a handler that asks for more (a failed load
// that loads again) never holds up a frame. The clock is the real time pumped so far; it goes
// on across engines, so work queued under one engine is delivered under the next.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/core/Engine.h"

namespace engine {

class SdkDispatcher {
public:
    static SdkDispatcher& Instance();

    /// Runs `work` on the main thread at the next pump. Any thread.
    void Post(std::function<void()> work);
    /// Runs `work` on the main thread once `seconds` of real time have been pumped. Any thread.
    void PostAfter(double seconds, std::function<void()> work);
    /// Advances the clock by `realDelta` seconds and runs what is due. Main thread.
    void Pump(double realDelta);
    /// Work waiting to run.
    std::size_t Pending() const;
    /// Drops all waiting work (tests).
    void Clear();
    double Clock() const;

private:
    struct Item {
        double due;
        std::uint64_t sequence;
        std::function<void()> work;
    };
    mutable std::mutex m_mutex;
    std::vector<Item> m_items;
    double m_clock = 0;
    std::uint64_t m_nextSequence = 0;
};

/// The engine module that pumps the dispatcher with the frame's real delta.
class SdkEventPump final : public EngineModule {
public:
    explicit SdkEventPump(Engine& engine) : m_engine(engine) {}
    int Order() const override { return 100; }  // last in step 8
    void Advance() override { SdkDispatcher::Instance().Pump(m_engine.GetTime().RealDelta()); }

    /// Makes sure the current engine (if any) pumps the dispatcher. Main thread.
    static void EnsureRunning();

private:
    Engine& m_engine;
};

}  // namespace engine
