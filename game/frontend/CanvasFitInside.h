#pragma once
// Keeps a screen canvas's reference layout whole on every screen shape: the canvas scale
// follows the screen's width when the screen is narrower than the reference (portrait phones,
// 4:3) and its height otherwise, so the reference rectangle always fits inside the screen and
// what lies beyond it is only what is anchored to the screen's edges. Set on the frame after a
// resize or a turn; the first frame is set in the start hook.
#include "platform/core/Core.h"

namespace game {

class CanvasFitInside : public engine::Component {
    ENGINE_COMPONENT(CanvasFitInside, engine::Component)
public:
    void OnStart() override { Fit(); }
    void OnFrame() override { Fit(); }

    /// The canvas's matchWidthOrHeight for a screen of `screen` pixels and a layout authored for
    /// `reference` pixels: 0 (follow the width) on narrower screens, 1 (the height) otherwise.
    static float MatchFor(engine::Vec2 screen, engine::Vec2 reference);

    static void Describe(engine::TypeBuilder<CanvasFitInside>& t);

private:
    void Fit();
};

}  // namespace game
