/*
 * Describes the sprite renderer's fields by name and keeps it listed in its own engine's render
 * world while it is enabled.
 */
#include "platform/render/SpriteRenderer.h"

#include "platform/render/RenderWorld.h"

namespace engine {

ENGINE_DEFINE_TYPE(SpriteRenderer)

void SpriteRenderer::Describe(TypeBuilder<SpriteRenderer>& t) {
    t.Field("sprite", &SpriteRenderer::sprite)
        .Field("color", &SpriteRenderer::color)
        .Field("flipX", &SpriteRenderer::flipX)
        .Field("flipY", &SpriteRenderer::flipY)
        .Field("sortingOrder", &SpriteRenderer::sortingOrder)
        .Field("billboard", &SpriteRenderer::billboard);
}

void SpriteRenderer::OnEnable() { Owner().GetWorld().GetEngine().Module<RenderWorld>().Add(*this); }

void SpriteRenderer::OnDisable() {
    // Without a render world there is no list to leave, and none is created just for this.
    if (RenderWorld* rw = Owner().GetWorld().GetEngine().FindModule<RenderWorld>()) rw->Remove(*this);
}

}  // namespace engine
