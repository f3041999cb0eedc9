#pragma once
// The renderer of one engine: at step 9 of every frame it builds the frame's draw list on the
// CPU (FrameBuilder) from the main camera, the render world and the interface, and hands it to
// its backend. Headless engines build nothing unless the backend asks for it, so headless runs
// cost nothing here. The window (Window.h) installs the GL backend; the default is the null one.
//
//   auto& renderer = Renderer::Of(engine);
//   renderer.SetBackend(std::make_unique<GlRenderer>());
//   engine.RunFrame();
//   renderer.LastStats().drawCalls;
//
// Main thread only.
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/FrameBuilder.h"
#include "platform/render/RenderBackend.h"

namespace engine {

class Light;

/// Figures of the last frame drawn.
struct RenderStats {
    std::uint64_t frames = 0;  // frames built so far
    int drawCalls = 0;
    int meshInstances = 0;  // drawn after culling
    int quads = 0;          // sprites, particles and interface quads
    int textureUploads = 0;
    double buildMicros = 0;    // CPU: the interface's draw list and the frame's
    double uiBuildMicros = 0;  // the interface's share of it (layout and its draw list)
    double submitMicros = 0;   // the backend's Submit (GL calls; not the GPU's own time)
    FrameCounts counts;
};

class Renderer final : public EngineModule {
public:
    explicit Renderer(Engine& engine);
    ~Renderer() override;

    /// The renderer of `engine`, created on first use.
    static Renderer& Of(Engine& engine) { return engine.Module<Renderer>(); }

    int Order() const override { return 100; }  // after the render world and the interface
    void Render() override;

    /// Replaces the backend (null: the null backend). The old one is destroyed at once.
    void SetBackend(std::unique_ptr<RenderBackend> backend);
    RenderBackend& Backend() { return *m_backend; }

    /// Builds the frame now from the current scene without submitting it (tests, benchmarks).
    const FrameDrawList& BuildFrame();
    const FrameDrawList& LastFrame() const { return m_frame; }
    const RenderStats& LastStats() const { return m_stats; }
    /// The largest draw-call count of any frame so far.
    int PeakDrawCalls() const { return m_peakDrawCalls; }

    /// The light meshes are lit by: the first enabled Light, or null.
    Light* ActiveLight() const;
    // Called by the lights' enable and disable hooks.
    void AddLight(Light& light);
    void RemoveLight(Light& light);

private:
    Engine& m_engine;
    std::unique_ptr<RenderBackend> m_backend;
    FrameBuilder m_builder;
    FrameDrawList m_frame;
    RenderStats m_stats;
    int m_peakDrawCalls = 0;
    std::vector<Ref<Light>> m_lights;
};

}  // namespace engine
