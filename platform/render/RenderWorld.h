#pragma once
// The render world of one engine: every enabled mesh renderer, sprite renderer and particle
// system, listed for the GPU backend to draw, and the particle simulation, which runs at step 8
// of the frame on scaled time. Headless runs simulate and draw nothing.
//
// Components add themselves when they are enabled and leave when they are disabled, so each
// list holds exactly the active ones, in the order they became active. Main thread only.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

#include "platform/core/Engine.h"

namespace engine {

class MeshRenderer;
class ParticleSystem;
class SpriteRenderer;

class RenderWorld final : public EngineModule {
public:
    explicit RenderWorld(Engine& engine) : m_engine(engine) {}

    int Order() const override { return 10; }  // after tweens and animation in step 8
    /// Simulates every playing particle system by the frame's scaled delta.
    void Advance() override;
    void Render() override {}

    /// The render world of the current engine; null while there is none.
    static RenderWorld* Current();

    /// Enabled renderers and systems, in the order they were enabled. The pointers are valid
    /// until the next frame step that may disable or destroy components.
    std::vector<MeshRenderer*> MeshRenderers() const { return Live(m_meshes); }
    std::vector<SpriteRenderer*> SpriteRenderers() const { return Live(m_sprites); }
    std::vector<ParticleSystem*> ParticleSystems() const { return Live(m_particles); }

    // Called by the components' enable and disable hooks.
    void Add(MeshRenderer& r) { m_meshes.push_back(&r); }
    void Add(SpriteRenderer& r) { m_sprites.push_back(&r); }
    void Add(ParticleSystem& p) { m_particles.push_back(&p); }
    void Remove(MeshRenderer& r) { Erase(m_meshes, &r); }
    void Remove(SpriteRenderer& r) { Erase(m_sprites, &r); }
    void Remove(ParticleSystem& p) { Erase(m_particles, &p); }

private:
    template <class T>
    static std::vector<T*> Live(const std::vector<T*>& list) {
        std::vector<T*> out;
        out.reserve(list.size());
        for (T* t : list)
            if (t) out.push_back(t);
        return out;
    }
    /// Leaves a hole while the list is being walked; holes are closed after the walk. A
    /// component is listed once (it is added on enable, removed on disable). Short-lived ones
    /// (effects) were enabled last, so the search starts at the back.
    template <class T>
    void Erase(std::vector<T*>& list, T* item) {
        auto it = std::find(list.rbegin(), list.rend(), item);
        if (it == list.rend()) return;
        if (m_walking) {
            *it = nullptr;
            m_holes = true;
        } else {
            list.erase(std::next(it).base());
        }
    }
    void Compact();

    Engine& m_engine;
    std::vector<MeshRenderer*> m_meshes;
    std::vector<SpriteRenderer*> m_sprites;
    std::vector<ParticleSystem*> m_particles;
    bool m_walking = false;
    bool m_holes = false;
};

}  // namespace engine
