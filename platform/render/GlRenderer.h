#pragma once
// The GL half of the renderer: submits a FrameDrawList with OpenGL 3.3 core or OpenGL ES 3.0
// (the same shader sources behind a version prelude), functions loaded through libepoxy.
//
// Per frame: one upload of the mesh instances and one of the quad vertices, one instanced draw
// per mesh batch and one indexed draw per quad batch. Textures are uploaded on first use and
// again only when their Version() changes; textures not drawn for kEvictAfterFrames frames
// are freed. Lighting: one directional light (Lambert) plus ambient, with a shadow map
// drawn from the light (a depth pass over the opaque batches), filtered by the comparison.
//
// Needs a current GL context on the calling thread for its whole life (Window makes one).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/RenderBackend.h"

namespace engine {

enum class ShaderStage { Vertex, Fragment };
enum class ShaderProgram { Mesh, Quad, Depth };

class GlRenderer final : public RenderBackend {
public:
    /// Compiles the shaders and makes the buffers in the current context; `gles` picks the
    /// OpenGL ES 3.0 prelude. Null, with the compiler's log in `error`, when that fails.
    static std::unique_ptr<GlRenderer> Create(bool gles, std::string& error);
    ~GlRenderer() override;

    void Submit(const FrameDrawList& frame, SubmitStats& stats) override;

    /// The frame drawn last (before the buffers are swapped) as RGBA8, top row first.
    bool ReadPixels(int& width, int& height, std::vector<std::uint8_t>& rgba) const;

    /// Waits until the GPU has finished every command given so far (frame-time measurements).
    void Finish() const;

    /// Full source of one shader stage with its prelude (tests compile it in both dialects).
    static std::string ShaderSource(ShaderProgram program, ShaderStage stage, bool gles);

    static constexpr std::uint64_t kEvictAfterFrames = 600;
    static constexpr int kShadowMapSize = 1024;

private:
    struct Impl;
    explicit GlRenderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

}  // namespace engine
