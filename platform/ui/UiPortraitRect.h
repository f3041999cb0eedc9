#pragma once
// The element's rectangle on a screen taller than wide, beside the UiRect that holds the one for
// every other screen. Phones turn: with it, one interface lays out for both orientations, and
// the layout follows the screen at once when it turns or a window is resized (the choice is
// made at every layout, from the screen's shape). Overlay canvases only; switched off, the
// UiRect holds on every screen. Fields as UiRect's.
#include "platform/core/Core.h"
#include "platform/ui/UiRect.h"

namespace engine {

class UiPortraitRect : public Component {
    ENGINE_COMPONENT(UiPortraitRect, Component)
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position;
    Vec2 size{100, 100};

    UiRectValues Values() const { return {anchorMin, anchorMax, pivot, position, size}; }
    /// Whether a screen of `screen` pixels takes the portrait rectangle.
    static bool IsPortrait(Vec2 screen) { return screen.y > screen.x; }

    static void Describe(TypeBuilder<UiPortraitRect>& t);
};

}  // namespace engine
