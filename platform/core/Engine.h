#pragma once
// The engine: time, the scene graph, routines, scenes, random numbers and the modules that plug
// into the frame (physics, input, audio, ...). One engine is current at a time.
//
// One frame (RunFrame), in this order:
//   1. input is read                      ReadInput
//   2. time advances                      AdvanceTime
//   3. pending start hooks                RunStarts
//   4. physics steps while the physics clock is a whole step behind scaled time; in each:
//      physics hooks, module step (moves, overlaps, trigger hooks), physics routine waits
//   5. modules after physics (tap hooks)
//   6. pending start hooks again (what physics or taps created), then frame hooks
//   7. routines waiting for frames, seconds, conditions, loads
//   8. modules advance (tweens, animation)
//   9. rendering
//  10. routines waiting for the end of the frame
//  11. deferred destruction
//  12. a requested scene change
// Start hooks come before the first frame hook of everything created in the previous frame;
// destruction comes after everything that may still read the object this frame; the scene
// change comes last so that no hook ever sees a half-replaced scene.
#include <cstdint>
#include <memory>
#include <optional>
#include <typeindex>
#include <vector>

#include "platform/core/Identity.h"
#include "platform/core/Random.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/Scenes.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

namespace engine {

/// A part of the engine that takes a turn in the frame. Modules of one step run by Order().
class EngineModule {
public:
    virtual ~EngineModule() = default;
    virtual int Order() const { return 0; }
    virtual void ReadInput() {}     // step 1
    virtual void PhysicsStep() {}   // step 4, after the physics hooks of each step
    virtual void AfterPhysics() {}  // step 5
    virtual void Advance() {}       // step 8
    virtual void Render() {}        // step 9
    virtual void BeforeSceneUnload() {}
    virtual void AfterSceneLoad() {}
};

struct EngineConfig {
    /// Seconds per frame for headless and test runs; 0 reads the real clock.
    float fixedFrameTime = 1.0f / 60.0f;
    /// Random seed; the clock when empty.
    std::optional<std::uint64_t> seed;
    bool headless = true;
    /// The product's names (window title, data folder, environment prefix, ...), installed
    /// process-wide when the engine is created; none keeps ProductIdentity::Current().
    std::optional<ProductIdentity> identity;
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The current engine; only valid while one exists.
    static Engine& Get();
    static Engine* TryGet();

    Time& GetTime() { return m_time; }
    World& GetWorld() { return *m_world; }
    Scenes& GetScenes() { return m_scenes; }
    Random& GetRandom() { return m_random; }
    RoutineScheduler& Routines() { return *m_routines; }
    const EngineConfig& Config() const { return m_config; }
    bool IsHeadless() const { return m_config.headless; }

    /// Runs one frame with the fixed frame time (or the real clock when it is 0).
    void RunFrame();
    /// Runs one frame of `realDelta` unscaled seconds (capped at Time::kMaxDelta).
    void RunFrame(float realDelta);
    void RunFrames(int count);
    /// Runs frames until `seconds` of unscaled time have passed.
    void RunFor(float seconds);

    /// The module of type M, created on first use.
    template <class M>
    M& Module() {
        if (M* m = FindModule<M>()) return *m;
        auto owned = std::make_unique<M>(*this);
        M& ref = *owned;
        AddModule(typeid(M), std::move(owned));
        return ref;
    }
    template <class M>
    M* FindModule() const {
        for (const auto* list : {&m_modules, &m_newModules})
            for (const auto& e : *list)
                if (e.type == typeid(M)) return static_cast<M*>(e.module.get());
        return nullptr;
    }

    void RequestQuit() { m_quitRequested = true; }
    bool QuitRequested() const { return m_quitRequested; }
    /// Raised once when the engine shuts down (argument: unused 0).
    CallbackList<int> quitting;

    // Used by Scenes to notify modules.
    void NotifyBeforeSceneUnload();
    void NotifyAfterSceneLoad();

private:
    struct ModuleEntry {
        std::type_index type;
        std::unique_ptr<EngineModule> module;
    };
    void AddModule(std::type_index type, std::unique_ptr<EngineModule> module);
    void ReadInput();
    void AdvanceTime(float realDelta);
    void RunPhysicsSteps();
    void RunStarts();
    void ModulesAfterPhysics();
    void RunFrameHooks();
    void ModulesAdvance();
    void Render();
    float MeasureRealDelta();

    EngineConfig m_config;
    Time m_time;
    Random m_random;
    std::unique_ptr<RoutineScheduler> m_routines;
    std::unique_ptr<World> m_world;
    Scenes m_scenes;
    std::vector<ModuleEntry> m_modules;
    std::vector<ModuleEntry> m_newModules;  // created since the frame began; join at the next frame
    void JoinNewModules();
    std::int64_t m_lastClock = 0;
    bool m_quitRequested = false;
    Engine* m_previous = nullptr;
};

}  // namespace engine
