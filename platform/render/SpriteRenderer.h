#pragma once
// Draws a sprite at its scene object's placement, tinted by a colour.
#include "platform/core/Core.h"
#include "platform/render/Texture.h"

namespace engine {

class SpriteRenderer : public Component {
    ENGINE_COMPONENT(SpriteRenderer, Component)
public:
    Ref<Sprite> sprite;            // nothing is drawn while empty
    Color color = Color::White();  // multiplies the sprite's pixels; alpha fades it
    bool flipX = false;
    bool flipY = false;
    int sortingOrder = 0;  // higher draws later, over lower

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<SpriteRenderer>& t);
};

}  // namespace engine
