#pragma once
// What one frame draws, built on the CPU (FrameBuilder) and handed to a backend (GL or null).
//
// Passes, in drawing order:
//   0. shadows (when the light casts them): the opaque batches again, into the light's depth map
//   1. opaque mesh batches: one instanced draw per primitive mesh, depth written
//   2. transparent mesh batches (colour alpha < 1): blended, depth tested, not written
//   3. world quads: sprites, particles, world-space canvases; blended, depth tested, not
//      written, back to front
//   4. overlay quads: the screen overlay interface in screen pixels, no depth
// One batch is one draw call. Quads carry a texture slot per vertex (0: plain colour), so a
// batch breaks only when it would need more than kQuadTextureSlots textures.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/Meshes.h"
#include "platform/render/RenderMath.h"

namespace engine {

class Texture;

/// One drawn copy of a primitive mesh: p_world = position + rotation · (scale ⊙ p_mesh).
/// Laid out as four vec4s for the GPU.
struct MeshInstance {
    Vec3 position;
    float unused0 = 0;
    Quat rotation;
    Vec3 scale{1, 1, 1};
    float unused1 = 0;
    Color color;
};
static_assert(sizeof(MeshInstance) == 64);

struct MeshBatch {
    PrimitiveMesh mesh = PrimitiveMesh::Cube;
    bool transparent = false;
    std::size_t firstInstance = 0;
    std::size_t instanceCount = 0;
};

/// A corner of a quad: world units (world pass) or screen pixels (overlay pass).
struct QuadVertex {
    Vec3 position;
    Vec2 uv;                // GL convention: (0, 0) is the first pixel row uploaded (the top row)
    Color32 color;          // straight alpha
    std::uint8_t slot = 0;  // 0: no texture; i: the batch's textures[i - 1]
    std::uint8_t unused[3]{};
};
static_assert(sizeof(QuadVertex) == 28);

inline constexpr int kQuadTextureSlots = 4;

enum class QuadPass { World, Overlay };

struct QuadBatch {
    QuadPass pass = QuadPass::World;
    std::array<const Texture*, kQuadTextureSlots> textures{};  // valid until the end of the frame
    int textureCount = 0;
    std::size_t firstQuad = 0;  // four vertices per quad
    std::size_t quadCount = 0;
};

/// Counts of one build, for --stats and tests.
struct FrameCounts {
    int meshRenderers = 0;  // enabled mesh renderers looked at
    int meshesCulled = 0;   // outside the view frustum
    int sprites = 0;        // sprite quads drawn
    int spritesCulled = 0;
    int particles = 0;  // particle quads drawn
    int worldUiQuads = 0;
    int overlayQuads = 0;
};

struct FrameDrawList {
    int viewportWidth = 0, viewportHeight = 0;  // pixels
    Color clearColor{0, 0, 0, 1};

    bool hasCamera = false;  // false: only the overlay is drawn
    Mat4 view, projection, viewProjection;
    Mat4 overlayProjection;  // screen pixels (origin bottom-left) → clip space
    Vec3 cameraPosition;
    Vec3 toLight{0, 1, 0};  // unit direction from the scene towards the light
    Color lightColor{1, 1, 1, 1};
    Color ambientColor{0.3f, 0.3f, 0.3f, 1};
    bool shadows = false;         // the opaque batches cast shadows on every mesh
    float shadowStrength = 0.6f;  // how much of the light a shadow takes away (0 to 1)
    Mat4 lightViewProjection;     // world → the shadow map's clip space (orthographic)

    std::vector<MeshInstance> instances;
    std::vector<MeshBatch> meshBatches;
    std::vector<QuadVertex> quadVertices;
    std::vector<QuadBatch> quadBatches;
    FrameCounts counts;

    /// Draw calls a backend needs for this list (one per batch).
    std::size_t DrawCalls() const { return meshBatches.size() + quadBatches.size() + ShadowDrawCalls(); }
    /// Draw calls of the shadow pass: one per opaque batch when shadows are on.
    std::size_t ShadowDrawCalls() const {
        if (!shadows) return 0;
        std::size_t n = 0;
        for (const MeshBatch& b : meshBatches) n += b.transparent ? 0 : 1;
        return n;
    }
    std::size_t QuadCount() const { return quadVertices.size() / 4; }
    /// Keeps the storage for the next frame.
    void Clear() {
        instances.clear();
        meshBatches.clear();
        quadVertices.clear();
        quadBatches.clear();
        counts = {};
        hasCamera = false;
        shadows = false;
    }
};

}  // namespace engine
