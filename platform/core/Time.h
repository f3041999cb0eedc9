#pragma once
// Frame time of one engine. Values are read during hooks; the engine advances them.
#include <cstdint>

namespace engine {

class Time {
public:
    /// Scaled seconds since start (at the start of this frame, or of the physics step running).
    float SinceStart() const { return static_cast<float>(m_inPhysicsStep ? m_physicsTime : m_time); }
    /// Unscaled seconds since start.
    float RealSinceStart() const { return static_cast<float>(m_realTime); }
    /// Scaled frame delta; inside a physics hook, the physics step length.
    float Delta() const { return m_inPhysicsStep ? m_physicsStep : m_delta; }
    /// Unscaled frame delta (fixed in headless runs, capped at kMaxDelta).
    float RealDelta() const { return m_realDelta; }
    float PhysicsStep() const { return m_physicsStep; }
    /// Physics step length in real time: the step divided by the time scale (the step itself at 0).
    float RealPhysicsStep() const { return m_timeScale > 0 ? m_physicsStep / m_timeScale : m_physicsStep; }
    /// Sets the physics step length in scaled seconds; values <= 0 are ignored.
    void SetPhysicsStep(float seconds) {
        if (seconds > 0) m_physicsStep = seconds;
    }
    float TimeScale() const { return m_timeScale; }
    /// 0 stops scaled time and physics steps; negative values are taken as 0.
    void SetTimeScale(float scale) { m_timeScale = scale < 0 ? 0 : scale; }
    std::uint64_t FrameCount() const { return m_frame; }
    std::uint64_t PhysicsStepCount() const { return m_physicsSteps; }
    bool InPhysicsStep() const { return m_inPhysicsStep; }

    /// Stored for the window backend: 0 = no vertical sync, 1 = every refresh, 2 = every second.
    int VSyncCount() const { return m_vsync; }
    void SetVSyncCount(int count) { m_vsync = count < 0 ? 0 : count; }
    /// Stored for the window backend: frames per second, -1 = as fast as the platform allows.
    int TargetFrameRate() const { return m_targetFrameRate; }
    void SetTargetFrameRate(int fps) { m_targetFrameRate = fps; }

    double PreciseSinceStart() const { return m_time; }
    double PreciseRealSinceStart() const { return m_realTime; }

    static constexpr float kMaxDelta = 1.0f / 3.0f;
    static constexpr float kDefaultPhysicsStep = 0.02f;

private:
    friend class Engine;
    double m_time = 0;
    double m_realTime = 0;
    double m_physicsTime = 0;
    float m_delta = 0;
    float m_realDelta = 0;
    float m_physicsStep = kDefaultPhysicsStep;
    float m_timeScale = 1;
    std::uint64_t m_frame = 0;
    std::uint64_t m_physicsSteps = 0;
    bool m_inPhysicsStep = false;
    int m_vsync = 1;
    int m_targetFrameRate = -1;
};

}  // namespace engine
