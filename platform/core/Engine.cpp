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
    : m_config(config), m_routines(std::make_unique<RoutineScheduler>(m_time)), m_scenes(*this) {
    m_previous = g_current;
    g_current = this;
    if (m_config.identity) ProductIdentity::Install(*m_config.identity);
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
    JoinNewModules();
    // Modules go in reverse order, so a late module may still use an early one while it shuts down.
    while (!m_modules.empty()) m_modules.pop_back();
    m_world.reset();
    m_routines.reset();
    g_current = m_previous;
}

Engine& Engine::Get() { return *g_current; }
Engine* Engine::TryGet() { return g_current; }

void Engine::AddModule(std::type_index type, std::unique_ptr<EngineModule> module) {
    // A module may be created from inside another module's step; the list being walked must not
    // change, so new modules wait and join at the start of the next frame.
    m_newModules.push_back({type, std::move(module)});
}

void Engine::JoinNewModules() {
    if (m_newModules.empty()) return;
    for (auto& e : m_newModules) m_modules.push_back(std::move(e));
    m_newModules.clear();
    std::stable_sort(m_modules.begin(), m_modules.end(), [](const ModuleEntry& a, const ModuleEntry& b) {
        return a.module->Order() < b.module->Order();
    });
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
    JoinNewModules();
    ReadInput();             // 1
    AdvanceTime(realDelta);  // 2
    RunStarts();             // 3
    RunPhysicsSteps();       // 4
    ModulesAfterPhysics();   // 5
    RunStarts();             // 6: what physics or taps created starts before the frame hooks
    RunFrameHooks();
    m_routines->ResumeFrameWaits();       // 7
    ModulesAdvance();                     // 8
    Render();                             // 9
    m_routines->ResumeEndOfFrameWaits();  // 10
    m_world->FlushDestruction();          // 11
    m_scenes.ApplyPending();              // 12
}

void Engine::RunFrames(int count) {
    for (int i = 0; i < count; ++i) RunFrame();
}

void Engine::RunFor(float seconds) {
    double end = m_time.PreciseRealSinceStart() + seconds - 1e-6;
    while (m_time.PreciseRealSinceStart() < end) RunFrame();
}

void Engine::ReadInput() {
    for (auto& m : m_modules) m.module->ReadInput();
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
    const double tolerance = 1e-5;
    int guard = 0;
    while (t.m_timeScale > 0 && t.m_physicsTime + t.m_physicsStep <= t.m_time + tolerance) {
        t.m_physicsTime += t.m_physicsStep;
        ++t.m_physicsSteps;
        t.m_inPhysicsStep = true;
        m_world->RunPhysicsHooks();
        for (auto& m : m_modules) m.module->PhysicsStep();
        m_routines->ResumePhysicsWaits();
        t.m_inPhysicsStep = false;
        if (++guard >= 1000) {
            t.m_physicsTime = t.m_time;  // far behind: drop the backlog rather than stall
            break;
        }
    }
}

void Engine::ModulesAfterPhysics() {
    for (auto& m : m_modules) m.module->AfterPhysics();
}

void Engine::RunFrameHooks() { m_world->RunFrameHooks(); }

void Engine::ModulesAdvance() {
    for (auto& m : m_modules) m.module->Advance();
}

void Engine::Render() {
    for (auto& m : m_modules) m.module->Render();
}

void Engine::NotifyBeforeSceneUnload() {
    JoinNewModules();
    for (auto& m : m_modules) m.module->BeforeSceneUnload();
}

void Engine::NotifyAfterSceneLoad() {
    JoinNewModules();
    for (auto& m : m_modules) m.module->AfterSceneLoad();
}

}  // namespace engine
