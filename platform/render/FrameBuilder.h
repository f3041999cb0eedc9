#pragma once
// The CPU half of the renderer: turns the scene's cameras, renderers, particles and the
// interface's draw list into a FrameDrawList (see there for the passes). No GPU calls, so it
// runs and is tested headless. Main thread; reuses its storage from frame to frame.
//
// Shadows: the light's orthographic depth map is fitted around the bounding spheres of the opaque
// mesh instances in view that are not flat (see FitShadows); its depth covers every mesh in view
// and reaches 20 units further towards the light for casters out of view.
//
// Culling: mesh renderers and sprites whose bounding sphere lies outside the camera's view
// frustum are left out. Particles and world-space canvases are not culled.
#include <array>
#include <memory>
#include <vector>

#include "platform/image/Texture.h"
#include "platform/render/FrameDrawList.h"

namespace engine {

class Camera;
class Light;
class MeshRenderer;
class ParticleSystem;
class SpriteRenderer;
struct UiDrawList;

/// What one frame is built from; every pointer may be null.
struct FrameSources {
    const Camera* camera = nullptr;
    const Light* light = nullptr;
    const std::vector<MeshRenderer*>* meshes = nullptr;
    const std::vector<SpriteRenderer*>* sprites = nullptr;
    const std::vector<ParticleSystem*>* particles = nullptr;
    const UiDrawList* ui = nullptr;
    Vec2 viewport{1280, 720};  // pixels
};

class FrameBuilder {
public:
    FrameBuilder();
    ~FrameBuilder();

    /// Clears `out` and fills it from `sources`.
    void Build(const FrameSources& sources, FrameDrawList& out);

    /// The soft round picture particles are drawn with (white, alpha falling off to the rim).
    const Texture& ParticleTexture() const { return *m_particleTexture; }

    static constexpr Color kDefaultClearColor{0.05f, 0.06f, 0.08f, 1};

private:
    struct WorldItem {
        float depth;  // along the camera's forward axis
        int order;    // sprite sorting order (0 for the others)
        int kind;     // 0 sprite, 1 particle system, 2 world canvas batch
        std::size_t index;
    };
    /// Sorting order first, then back to front, ties in list order (a stable sort).
    void SortWorldItems();
    void BuildMeshes(const FrameSources& s, FrameDrawList& out);
    /// Fits the light's shadow map around the mesh instances of the frame.
    void FitShadows(FrameDrawList& out);
    void BuildWorldQuads(const FrameSources& s, FrameDrawList& out);
    void BuildOverlay(const FrameSources& s, FrameDrawList& out);
    /// Starts a batch when the pass changes or the texture needs a slot the batch lacks;
    /// returns the slot for `texture` (0 for none).
    std::uint8_t SlotFor(FrameDrawList& out, QuadPass pass, const Texture* texture);
    void CloseBatch(FrameDrawList& out);

    std::unique_ptr<Texture> m_particleTexture;
    std::array<std::vector<MeshInstance>, 14> m_buckets;  // per primitive, opaque then transparent
    std::vector<std::pair<float, MeshInstance>> m_sortScratch;
    std::vector<WorldItem> m_items, m_itemsScratch;
    std::vector<std::uint64_t> m_keys, m_keysScratch;
    Vec3 m_cameraForward, m_cameraRight, m_cameraUp;
};

}  // namespace engine
