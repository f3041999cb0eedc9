/*
 * Chooses in every frame hook which screen side the canvas scales by, from the two aspect ratios.
 */
#include "game/frontend/CanvasFitInside.h"

#include "platform/render/Camera.h"
#include "platform/ui/Ui.h"

namespace game {

ENGINE_DEFINE_TYPE(CanvasFitInside)

void CanvasFitInside::Describe(engine::TypeBuilder<CanvasFitInside>& t) {
    t.Check([](const CanvasFitInside& fit, engine::CheckReport& report) {
        if (!fit.Owner().GetComponent<engine::UiCanvas>())
            report.Add("CanvasFitInside", "needs a UiCanvas on the same object");
    });
}

float CanvasFitInside::MatchFor(engine::Vec2 screen, engine::Vec2 reference) {
    // The negated form also sends NaN sizes to 0.
    if (!(screen.x > 0 && screen.y > 0 && reference.x > 0 && reference.y > 0)) return 0;
    // Cross-multiplying compares the ratios without dividing: 1080 x 2400 against 1080 x 1920
    // gives 2073600 < 2592000, so 0.
    return screen.x * reference.y < reference.x * screen.y ? 0.0f : 1.0f;
}

void CanvasFitInside::Fit() {
    if (auto* canvas = Owner().GetComponent<engine::UiCanvas>())
        canvas->matchWidthOrHeight = MatchFor(engine::Camera::ScreenSize(), canvas->referenceResolution);
}

}  // namespace game
