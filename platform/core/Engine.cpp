#include "platform/core/Engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/core/Log.h"

namespace engine {
namespace {
Engine* g_current = nullptr;

std::int64_t NowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

Engine::Engine(EngineConfig config)
    : m_config(config),
      m_routines(std::make_unique<RoutineScheduler>(m_time)),
      m_scenes(*this) {
    m_previous = g_current;
    g_current = this;
    if (m_config.seed) {
        m_random.Seed(*m_config.seed);
    } else {
        m_random.SeedFromClock();
    }
    m_world = std::make_unique<World>(*this);
    m_lastClock = NowMicros();
}

Engine::~Engine() {
    quitting.Raise(0);
    m_modules.clear();
    m_world.reset();
    m_routines.reset();
    g_current = m_previous;
}

Engine& Engine::Get() { return *g_current; }
Engine* Engine::TryGet() { return g_current; }

void Engine::AddModule(std::type_index type, std::unique_ptr<EngineModule> module) {
    m_modules.push_back({type, std::move(module)});
    if (m_modulePass > 0) {
        m_modulesUnsorted = true;  // sorted once the running pass is over
        return;
    }
    std::stable_sort(m_modules.begin(), m_modules.end(),
                     [](const ModuleEntry& a, const ModuleEntry& b) { return a.module->Order() < b.module->Order(); });
}

template <class F>
void Engine::ForEachModule(F&& f) {
    ++m_modulePass;
    const std::size_t n = m_modules.size();
    for (std::size_t i = 0; i < n; ++i) f(*m_modules[i].module);
    if (--m_modulePass == 0 && m_modulesUnsorted) {
        m_modulesUnsorted = false;
        std::stable_sort(m_modules.begin(), m_modules.end(), [](const ModuleEntry& a, const ModuleEntry& b) {
            return a.module->Order() < b.module->Order();
        });
    }
}

float Engine::MeasureRealDelta() {
    std::int64_t now = NowMicros();
    float delta = static_cast<float>(now - m_lastClock) / 1e6f;
    m_lastClock = now;
    return delta;
}

void Engine::RunFrame() {
    RunFrame(m_config.fixedFrameTime > 0 ? m_config.fixedFrameTime : MeasureRealDelta());
}

void Engine::RunFrame(float realDelta) {
    ReadInput();               // 1
    AdvanceTime(realDelta);    // 2
    RunStarts();               // 3
    RunPhysicsSteps();         // 4
    ModulesAfterPhysics();     // 5
    RunStarts();               // 6: what physics or taps created starts before the frame hooks
    RunFrameHooks();
    m_routines->ResumeFrameWaits();  // 7
    ModulesAdvance();          // 8
    Render();                  // 9
    m_routines->ResumeEndOfFrameWaits();  // 10
    m_world->FlushDestruction();  // 11
    m_scenes.ApplyPending();   // 12
}

void Engine::RunFrames(int count) {
    for (int i = 0; i < count; ++i) RunFrame();
}

void Engine::RunFor(float seconds) {
    double end = m_time.PreciseRealSinceStart() + seconds - 1e-6;
    while (m_time.PreciseRealSinceStart() < end) RunFrame();
}

void Engine::ReadInput() {
    ForEachModule([](EngineModule& m) { m.ReadInput(); });
}

void Engine::AdvanceTime(float realDelta) {
    if (!(realDelta >= 0)) realDelta = 0;  // also catches NaN
    realDelta = std::min(realDelta, Time::kMaxDelta);
    m_time.m_realDelta = realDelta;
    m_time.m_delta = realDelta * m_time.m_timeScale;
    m_time.m_realTime += realDelta;
    m_time.m_time += m_time.m_delta;
    ++m_time.m_frame;
}

void Engine::RunStarts() { m_world->RunPendingStarts(); }

void Engine::RunPhysicsSteps() {
    Time& t = m_time;
    // The physics clock follows scaled time in whole steps. A tiny tolerance keeps float steps
    // such as 0.02 from slipping a step because of rounding.
    const double tolerance = 1e-7;
    int guard = 0;
    while (t.m_timeScale > 0 && t.m_physicsTime + t.m_physicsStep <= t.m_time + tolerance) {
        t.m_physicsTime += t.m_physicsStep;
        ++t.m_physicsSteps;
        t.m_inPhysicsStep = true;
        m_world->RunPhysicsHooks();
        ForEachModule([](EngineModule& m) { m.PhysicsStep(); });
        m_routines->ResumePhysicsWaits();
        t.m_inPhysicsStep = false;
        if (++guard >= 1000) {
            t.m_physicsTime = t.m_time;  // far behind: drop the backlog rather than stall
            break;
        }
    }
}

void Engine::ModulesAfterPhysics() {
    ForEachModule([](EngineModule& m) { m.AfterPhysics(); });
}

void Engine::RunFrameHooks() { m_world->RunFrameHooks(); }

void Engine::ModulesAdvance() {
    ForEachModule([](EngineModule& m) { m.Advance(); });
}

void Engine::Render() {
    ForEachModule([](EngineModule& m) { m.Render(); });
}

void Engine::NotifyBeforeSceneUnload() {
    ForEachModule([](EngineModule& m) { m.BeforeSceneUnload(); });
}

void Engine::NotifyAfterSceneLoad() {
    ForEachModule([](EngineModule& m) { m.AfterSceneLoad(); });
}

}  // namespace engine
