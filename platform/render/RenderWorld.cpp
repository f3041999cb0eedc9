#include "platform/render/RenderWorld.h"

#include <algorithm>

#include "platform/render/ParticleSystem.h"

namespace engine {

RenderWorld* RenderWorld::Current() {
    Engine* e = Engine::TryGet();
    return e ? e->FindModule<RenderWorld>() : nullptr;
}

void RenderWorld::Advance() {
    const Time& time = m_engine.GetTime();
    const double dt = time.Delta();
    const std::uint64_t frame = time.FrameCount();
    // Stop actions may disable or destroy systems while they are walked: removals leave holes,
    // systems enabled meanwhile are appended and first simulated next frame.
    m_walking = true;
    const std::size_t n = m_particles.size();
    for (std::size_t i = 0; i < n; ++i) {
        ParticleSystem* p = m_particles[i];
        if (p) p->Step(dt, p->m_playFrame != frame);
    }
    m_walking = false;
    if (m_holes) Compact();
}

void RenderWorld::Compact() {
    std::erase(m_meshes, nullptr);
    std::erase(m_sprites, nullptr);
    std::erase(m_particles, nullptr);
    m_holes = false;
}

}  // namespace engine
