#pragma once
// A particle system: emits particles from its scene object along its forward axis, in world
// space, and ages them. Simulated by the render world at step 8 of every frame on scaled time,
// with the engine's seeded random numbers; nothing is drawn in headless runs.
//
// A cycle lasts `duration` seconds: `burstCount` particles at its start, then `emissionRate`
// per second. A looping system starts the next cycle at once; one that is not looping stops
// emitting at the end of its cycle (switching looping off while it plays ends it after the
// current cycle). Once it has stopped emitting and its last particle is gone, its stop action
// runs once: nothing, switch its scene object off, or destroy its scene object.
#include <vector>

#include "platform/core/Core.h"

namespace engine {

enum class ParticleStopAction { None, Disable, Destroy };
const EnumInfo& DescribeEnum(ParticleStopAction);

struct Particle {
    Vec3 position;  // world space
    Vec3 velocity;  // world units per second
    float age = 0;  // seconds
    float lifetime = 1;
    float size = 1;  // current size, from startSize to endSize over its life
    Color color;     // current colour, from startColor to endColor over its life
};

class ParticleSystem : public Component {
    ENGINE_COMPONENT(ParticleSystem, Component)
public:
    /// Live particles of one system never exceed this, whatever `maxParticles` says.
    static constexpr int kParticleLimit = 100000;

    bool looping = true;
    float duration = 5;       // seconds per cycle
    bool playOnAwake = true;  // plays whenever it is enabled
    float emissionRate = 10;  // particles per second
    int burstCount = 0;       // particles at the start of every cycle
    float startLifetime = 1;  // seconds
    float startSpeed = 5;     // world units per second
    float startSize = 1;
    float endSize = 1;
    Color startColor = Color::White();
    Color endColor = Color::White();
    float spreadAngle = 25;   // degrees between the forward axis and the edge of the emission cone
    float gravity = 0;        // downward acceleration, world units per second squared
    int maxParticles = 1000;  // emission pauses while this many are alive (at most kParticleLimit)
    ParticleStopAction stopAction = ParticleStopAction::None;

    /// Starts a new cycle (with its burst) unless it is emitting already. It emits from the
    /// next frame on.
    void Play();
    /// Stops emitting; the living particles run out, or go at once with `clear`.
    void Stop(bool clear = false);
    /// Removes every living particle.
    void Clear();
    /// Emitting, or particles still alive.
    bool IsPlaying() const { return m_emitting || !m_particles.empty(); }
    bool IsEmitting() const { return m_emitting; }
    int ParticleCount() const { return static_cast<int>(m_particles.size()); }
    /// Seconds into the current cycle.
    float CycleTime() const { return static_cast<float>(m_time); }
    const std::vector<Particle>& Particles() const { return m_particles; }

    /// Advances the simulation by `dt` seconds, emitting as it goes. The render world calls
    /// it every frame, without emission in the frame Play was called in.
    void Simulate(float dt) { Step(dt, true); }

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<ParticleSystem>& t);

private:
    friend class RenderWorld;
    void Step(double dt, bool emit);
    void Emit(int count);
    void EndOfPlay();

    std::vector<Particle> m_particles;
    double m_time = 0;
    double m_emitDebt = 0;  // fraction of a particle owed by the emission rate
    std::uint64_t m_playFrame = ~std::uint64_t{0};
    bool m_emitting = false;
    bool m_stopPending = false;  // played and its stop action has not run yet
    bool m_warnedLimit = false;  // maxParticles above kParticleLimit was logged once
};

}  // namespace engine
