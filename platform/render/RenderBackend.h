#pragma once
// Where a built frame goes: the GL backend (GlRenderer.h) draws it, the null backend counts it.
#include <cstdint>
#include <vector>

#include "platform/render/FrameDrawList.h"

namespace engine {

/// What the backend did with the last frame.
struct SubmitStats {
    int drawCalls = 0;       // draw calls issued (glDraw*), or that a GPU would need (null)
    int textureUploads = 0;  // textures uploaded this frame (new or changed since their upload)
    int texturesResident = 0;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    /// Main thread, at step 9 of the frame: draws `frame`. Texture pointers in it are valid
    /// only during the call.
    virtual void Submit(const FrameDrawList& frame, SubmitStats& stats) = 0;
    /// Whether the engine should build frames for this backend even when it is headless.
    virtual bool DrawsWhenHeadless() const { return false; }
};

/// Draws nothing: reports one draw call per batch, as the GL backend would issue.
class NullRenderBackend final : public RenderBackend {
public:
    explicit NullRenderBackend(bool buildWhenHeadless = false) : m_buildWhenHeadless(buildWhenHeadless) {}
    void Submit(const FrameDrawList& frame, SubmitStats& stats) override {
        stats.drawCalls = static_cast<int>(frame.DrawCalls());
        ++m_frames;
    }
    bool DrawsWhenHeadless() const override { return m_buildWhenHeadless; }
    /// Frames submitted so far.
    int Frames() const { return m_frames; }

private:
    bool m_buildWhenHeadless;
    int m_frames = 0;
};

}  // namespace engine
