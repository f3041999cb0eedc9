#pragma once
// An image: a sprite (or a plain rectangle without one) tinted by `color`, filling its
// element's rectangle. A filled image draws only part of itself: a share `fillAmount`,
// clamped to [0, 1] when drawn (the stored value is kept as set), from the `fillOrigin` edge
// (horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top) or, radially, a sector swept
// around the centre from the origin direction (0 bottom, 1 right, 2 top, 3 left).
#include <vector>

#include "platform/core/Core.h"
#include "platform/image/Texture.h"
#include "platform/ui/UiDrawList.h"

namespace engine {

enum class UiImageFill { None, Horizontal, Vertical, Radial };
const EnumInfo& DescribeEnum(UiImageFill);

class UiImage : public Component {
    ENGINE_COMPONENT(UiImage, Component)
public:
    Ref<Sprite> sprite;
    Color color = Color::White();
    UiImageFill fill = UiImageFill::None;
    float fillAmount = 1;
    int fillOrigin = 0;
    bool fillClockwise = true;  // radial fills
    bool hitTarget = true;      // catches the pointer

    void SetFillAmount(float amount) { fillAmount = amount; }
    float FillAmount() const { return fillAmount; }
    /// The share actually drawn: fillAmount clamped to [0, 1] (0 for NaN).
    float DrawnFillAmount() const;
    void SetSprite(Sprite* s) { sprite = s; }
    void SetColor(Color c) { color = c; }

    /// Appends the quads that draw this image at `place` with colour `color` (the image's colour
    /// with tints and group alpha already applied).
    void AppendQuads(const UiPlacement& place, Color color, std::vector<UiQuad>& out) const;

    static void Describe(TypeBuilder<UiImage>& t);
};

}  // namespace engine
