/*
 * Simulates particles in world space. Play() opens a cycle and emits its burst; from then on
 * Step() ages and moves the living, emits what the rate owes for the time passed, and restarts or
 * ends the cycle. New particles go through Emit(), which applies the limit to bursts and rate
 * alike. Once nothing is emitting or alive, Step() calls EndOfPlay(), and m_stopPending keeps the
 * stop action to at most one run per Play().
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/CheckReport.h"
#include "platform/render/RenderWorld.h"

namespace engine {

ENGINE_DEFINE_TYPE(ParticleSystem)

namespace {
// Float frame times sum to a hair under whole seconds; ends within this count as reached.
constexpr double kTolerance = 1e-5;
// The shortest cycle a looping system runs, so that a zero duration cannot stall a frame.
constexpr double kMinCycle = 1e-3;
}  // namespace

const EnumInfo& DescribeEnum(ParticleStopAction) {
    static const EnumInfo info{"ParticleStopAction", {{"None", 0}, {"Disable", 1}, {"Destroy", 2}}};
    return info;
}

void ParticleSystem::Describe(TypeBuilder<ParticleSystem>& t) {
    t.Field("looping", &ParticleSystem::looping)
        .Field("duration", &ParticleSystem::duration)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("emissionRate", &ParticleSystem::emissionRate)
        .Field("burstCount", &ParticleSystem::burstCount)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("endSize", &ParticleSystem::endSize)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("endColor", &ParticleSystem::endColor)
        .Field("spreadAngle", &ParticleSystem::spreadAngle)
        .Field("gravity", &ParticleSystem::gravity)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("stopAction", &ParticleSystem::stopAction)
        .Operation("Play", &ParticleSystem::Play)
        .Operation("Clear", &ParticleSystem::Clear);
    t.Check([](const ParticleSystem& p, CheckReport& report) {
        if (p.maxParticles < 0 || p.maxParticles > kParticleLimit)
            report.Add("ParticleSystem.maxParticles", "expected 0 to " + std::to_string(kParticleLimit) +
                                                          ", got " + std::to_string(p.maxParticles));
        if (p.burstCount < 0 || p.burstCount > std::min(std::max(p.maxParticles, 0), kParticleLimit))
            report.Add("ParticleSystem.burstCount",
                       "expected 0 to maxParticles, got " + std::to_string(p.burstCount));
    });
}

void ParticleSystem::OnEnable() {
    Owner().GetWorld().GetEngine().Module<RenderWorld>().Add(*this);
    if (playOnAwake) Play();
}

// Particles, cycle time and m_emitting are kept, so enabling again resumes where it stood, and the
// Play() in OnEnable returns at once if the system was still emitting.
void ParticleSystem::OnDisable() {
    if (RenderWorld* rw = Owner().GetWorld().GetEngine().FindModule<RenderWorld>()) rw->Remove(*this);
}

void ParticleSystem::Play() {
    if (m_emitting) return;
    m_emitting = true;
    m_stopPending = true;
    m_time = 0;
    m_emitDebt = 0;
    // RenderWorld::Advance compares this with its own frame and passes emit = false on a match,
    // which holds back the cycle clock and the rate until the next frame.
    m_playFrame = Owner().GetWorld().GetEngine().GetTime().FrameCount();
    Emit(burstCount);
}

// The stop action stays pending even with clear; the next Step() that finds no particles runs it.
void ParticleSystem::Stop(bool clear) {
    m_emitting = false;
    if (clear) Clear();
}

void ParticleSystem::Clear() { m_particles.clear(); }

void ParticleSystem::Step(double dt, bool emit) {
    // Negated so that NaN becomes 0 as well as negative times.
    if (!(dt >= 0)) dt = 0;
    // Age first: what is emitted below starts at age 0 and first moves in the next step.
    const float step = static_cast<float>(dt);
    // The index moves on only past a survivor, because a removal puts the unvisited last particle
    // into the same slot.
    for (std::size_t i = 0; i < m_particles.size();) {
        Particle& p = m_particles[i];
        p.age += step;
        if (p.age >= p.lifetime - kTolerance) {
            p = m_particles.back();  // order does not matter to the simulation
            m_particles.pop_back();
            continue;
        }
        p.velocity.y -= gravity * step;
        p.position += p.velocity * step;
        float f = p.lifetime > 0 ? p.age / p.lifetime : 1.0f;
        // Size and colour follow the current fields, so edits reach living particles; lifetime was
        // fixed at emission.
        p.size = startSize + (endSize - startSize) * f;
        // Channel by channel as Color::Lerp does, inline: this runs for every live particle.
        p.color = {math::Lerp(startColor.r, endColor.r, f), math::Lerp(startColor.g, endColor.g, f),
                   math::Lerp(startColor.b, endColor.b, f), math::Lerp(startColor.a, endColor.a, f)};
        ++i;
    }

    if (m_emitting && emit) {
        const double cycle = looping ? std::max<double>(duration, kMinCycle) : std::max<double>(duration, 0);
        double left = dt;
        // Bounds the catch-up: at the shortest cycle, 10000 rounds cover 10 seconds, and time
        // beyond that is dropped.
        for (int guard = 0; m_emitting && guard < 10000; ++guard) {
            // Splits the step at cycle ends. With duration 5, m_time 4.9, rate 10, no debt and dt
            // 0.25, the first part is 0.1 and emits 1; the looping system restarts with its burst,
            // and the remaining 0.15 emits 1 and leaves a debt of 0.5.
            double part = std::min(left, std::max(0.0, cycle - m_time));
            m_emitDebt += std::max(0.0f, emissionRate) * part;
            int count = static_cast<int>(std::floor(m_emitDebt + 1e-6));
            if (count > 0) {
                // The whole count is paid off even if Emit() finds no room, so particles held back
                // by the limit are not made up later.
                m_emitDebt = std::max(0.0, m_emitDebt - count);
                Emit(count);
            }
            m_time += part;
            left -= part;
            if (m_time < cycle - kTolerance) break;
            if (!looping) {
                m_emitting = false;
                m_time = cycle;
                break;
            }
            m_time = 0;
            Emit(burstCount);
            if (left <= 0) break;
        }
    }

    // Comes last because the action may disable or destroy the owner.
    if (!m_emitting && m_particles.empty() && m_stopPending) EndOfPlay();
}

void ParticleSystem::EndOfPlay() {
    m_stopPending = false;
    switch (stopAction) {
        case ParticleStopAction::None: break;
        case ParticleStopAction::Disable: Owner().SetActive(false); break;
        case ParticleStopAction::Destroy: Owner().GetWorld().Destroy(Owner()); break;
    }
}

void ParticleSystem::Emit(int count) {
    if (count <= 0) return;
    if (maxParticles > kParticleLimit && !m_warnedLimit) {
        m_warnedLimit = true;
        log::Warning("ParticleSystem '" + Owner().GetName() + "': maxParticles " +
                     std::to_string(maxParticles) + " is held to " + std::to_string(kParticleLimit));
    }
    // Negative when maxParticles was lowered below the living count; nothing is emitted then, and
    // the surplus ages out.
    const int room = std::clamp(maxParticles, 0, kParticleLimit) - static_cast<int>(m_particles.size());
    count = std::min(count, room);
    if (count <= 0) return;
    Random& rng = Owner().GetWorld().GetEngine().GetRandom();
    const Transform& t = GetTransform();
    const Vec3 origin = t.Position();
    const Quat rotation = t.Rotation();
    // Lower bound of the direction's forward component: 0 degrees gives 1, straight ahead; 90
    // gives 0, a hemisphere; 180 gives -1, the full sphere.
    const float cosSpread = std::cos(math::Clamp(spreadAngle, 0.0f, 180.0f) * math::kDeg2Rad);
    for (int i = 0; i < count; ++i) {
        // Uniform over the spherical cap around forward.
        float cz = rng.Range(cosSpread, 1.0f);
        float sz = std::sqrt(std::max(0.0f, 1 - cz * cz));
        float phi = rng.Range(0.0f, 2 * math::kPi);
        Vec3 dir = rotation * Vec3{sz * std::cos(phi), sz * std::sin(phi), cz};
        Particle p;
        p.position = origin;
        p.velocity = dir * startSpeed;
        p.lifetime = startLifetime;
        p.size = startSize;
        p.color = startColor;
        m_particles.push_back(p);
    }
}

}  // namespace engine
