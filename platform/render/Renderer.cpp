/*
 * Gathers the main camera, the active light, the render world's lists and the interface's draw
 * list into one FrameSources, has the builder turn them into m_frame and passes that to the
 * backend. Render does both halves and records their times and counts, while BuildFrame does the
 * first half alone. The order of m_lights decides which light the meshes get.
 */
#include "platform/render/Renderer.h"

#include <algorithm>
#include <chrono>

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/RenderWorld.h"
#include "platform/ui/UiSystem.h"

namespace engine {
namespace {
double MicrosSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}
}  // namespace

Renderer::Renderer(Engine& engine) : m_engine(engine), m_backend(std::make_unique<NullRenderBackend>()) {}
Renderer::~Renderer() = default;

void Renderer::SetBackend(std::unique_ptr<RenderBackend> backend) {
    // Render and Backend() dereference m_backend unchecked, so a null argument must become a null
    // backend here.
    m_backend = backend ? std::move(backend) : std::make_unique<NullRenderBackend>();
}

Light* Renderer::ActiveLight() const {
    for (const Ref<Light>& l : m_lights)
        if (Light* light = l.Get(); light && light->IsActiveAndEnabled()) return light;
    return nullptr;
}

void Renderer::AddLight(Light& light) {
    RemoveLight(light);
    m_lights.emplace_back(light);
}

void Renderer::RemoveLight(Light& light) {
    // Refs that no longer resolve go too. AddLight calls this first, so a light is listed once and
    // a re-added one moves to the end.
    std::erase_if(m_lights, [&](const Ref<Light>& r) { return r.Get() == &light || !r; });
}

const FrameDrawList& Renderer::BuildFrame() {
    FrameSources s;
    s.camera = Camera::Main(m_engine.GetWorld());
    s.light = ActiveLight();
    // The lists are copies that stay valid for this build.
    std::vector<MeshRenderer*> meshes;
    std::vector<SpriteRenderer*> sprites;
    std::vector<ParticleSystem*> particles;
    if (const RenderWorld* rw = m_engine.FindModule<RenderWorld>()) {
        meshes = rw->MeshRenderers();
        sprites = rw->SpriteRenderers();
        particles = rw->ParticleSystems();
        // Only addresses are stored, so the vectors are declared outside this block to outlive
        // Build.
        s.meshes = &meshes;
        s.sprites = &sprites;
        s.particles = &particles;
    }
    if (UiSystem* ui = m_engine.FindModule<UiSystem>()) {
        // The renderer decides when the interface's list is built: once, here.
        const auto start = std::chrono::steady_clock::now();
        ui->SetDrawEveryFrame(false);
        s.ui = &ui->BuildDrawList();
        m_stats.uiBuildMicros = MicrosSince(start);
    }
    s.viewport = Camera::ScreenSize();  // the projection must match Camera's conversions
    m_builder.Build(s, m_frame);
    return m_frame;
}

void Renderer::Render() {
    // A skipped frame touches neither m_frame nor m_stats, so both keep their earlier values.
    if (m_engine.IsHeadless() && !m_backend->DrawsWhenHeadless()) return;
    const auto start = std::chrono::steady_clock::now();
    BuildFrame();
    const auto built = std::chrono::steady_clock::now();
    // Starts from zeros each frame, so a figure the backend leaves alone, such as the null
    // backend's textureUploads, reads 0.
    SubmitStats submit;
    m_backend->Submit(m_frame, submit);

    ++m_stats.frames;
    m_stats.buildMicros = std::chrono::duration<double, std::micro>(built - start).count();
    m_stats.submitMicros = MicrosSince(built);
    m_stats.drawCalls = submit.drawCalls;
    m_stats.textureUploads = submit.textureUploads;
    m_stats.meshInstances = static_cast<int>(m_frame.instances.size());
    m_stats.quads = static_cast<int>(m_frame.QuadCount());
    m_stats.counts = m_frame.counts;
    m_peakDrawCalls = std::max(m_peakDrawCalls, submit.drawCalls);
}

}  // namespace engine
