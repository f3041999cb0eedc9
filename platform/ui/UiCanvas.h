#pragma once
// The root of an interface: the elements below it are laid out, hit and drawn with it.
//
// Screen overlay: drawn over the 3D scene, covering the screen. Its canvas units are screen
// pixels divided by its scale, so a layout authored for `referenceResolution` keeps its
// proportions on other screens: the scale follows the screen's width (matchWidthOrHeight 0),
// its height (1) or a blend of the two in logarithmic space (so 0.5 treats halving and
// doubling alike). Without scaleWithScreen the scale is `scaleFactor`.
//
// World space: a flat interface placed in the scene (health bars, pop-ups). Elements are
// placed by their transforms, with the canvas's transform mapping canvas units to the world;
// rectangles give sizes and pivots, the canvas's own rectangle (or else its reference
// resolution) its size. World-space canvases are drawn but do not catch the pointer.
//
// Canvases draw in order of sortOrder (then in the order they were switched on); a canvas
// below another canvas is part of the outer one.
#include "platform/core/Core.h"

namespace engine {

enum class UiCanvasMode { ScreenOverlay, WorldSpace };
const EnumInfo& DescribeEnum(UiCanvasMode);

class UiCanvas : public Component {
    ENGINE_COMPONENT(UiCanvas, Component)
public:
    UiCanvasMode mode = UiCanvasMode::ScreenOverlay;
    Vec2 referenceResolution{1920, 1080};  // pixels the layout was authored for
    float matchWidthOrHeight = 0;          // 0 follows the width, 1 the height
    bool scaleWithScreen = true;
    float scaleFactor = 1;  // used when not scaling with the screen
    int sortOrder = 0;      // higher draws on top and is hit first

    /// Screen pixels per canvas unit on a screen of `screen` pixels (overlay canvases).
    float ScaleFor(Vec2 screen) const;

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<UiCanvas>& t);
};

}  // namespace engine
