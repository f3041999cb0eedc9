#pragma once
// Draws a sprite at its scene object's placement, tinted by a colour. The sprite lies in the
// object's xy-plane and shows its face towards -z (to a camera looking along +z), sized by the
// sprite's world size times the object's scale; a billboard turns to face the main camera.
#include "platform/core/Core.h"
#include "platform/image/Texture.h"

namespace engine {

class SpriteRenderer : public Component {
    ENGINE_COMPONENT(SpriteRenderer, Component)
public:
    Ref<Sprite> sprite;            // nothing is drawn while empty
    Color color = Color::White();  // multiplies the sprite's pixels; alpha fades it
    bool flipX = false;
    bool flipY = false;
    int sortingOrder = 0;    // higher draws later, over lower
    bool billboard = false;  // faces the camera whatever the object's rotation

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<SpriteRenderer>& t);
};

}  // namespace engine
