/*
 * Works out how many screen pixels an overlay canvas gives each of its units, and lists the canvas
 * with UiSystem on enable, taking it off again on disable.
 */
#include "platform/ui/UiCanvas.h"

#include <cmath>

#include "platform/ui/UiSystem.h"

namespace engine {

ENGINE_DEFINE_TYPE(UiCanvas)

const EnumInfo& DescribeEnum(UiCanvasMode) {
    static const EnumInfo info{"UiCanvasMode", {{"ScreenOverlay", 0}, {"WorldSpace", 1}}};
    return info;
}

float UiCanvas::ScaleFor(Vec2 screen) const {
    if (!scaleWithScreen) return std::isfinite(scaleFactor) && scaleFactor > 0 ? scaleFactor : 1.0f;
    const Vec2 ref = referenceResolution;
    // Negating the whole test sends NaN here as well as zero and negative sizes, so the logarithms
    // below get ratios above zero.
    if (!(ref.x > 0 && ref.y > 0 && screen.x > 0 && screen.y > 0)) return 1.0f;
    const float match = std::isfinite(matchWidthOrHeight) ? math::Clamp01(matchWidthOrHeight) : 0.0f;
    const float logW = std::log2(screen.x / ref.x);
    const float logH = std::log2(screen.y / ref.y);
    // For 3840x540 against 1920x1080 the logarithms are 1 and -1; a match of 0.5 gives 2^0 = 1,
    // while 0 gives 2 and 1 gives 0.5.
    return std::exp2(logW + (logH - logW) * match);
}

void UiCanvas::OnEnable() { UiSystem::Of(Owner().GetWorld().GetEngine()).AddCanvas(*this); }

void UiCanvas::OnDisable() {
    // No module is created here: at shutdown it may already be gone.
    if (auto* ui = Owner().GetWorld().GetEngine().FindModule<UiSystem>()) ui->RemoveCanvas(*this);
}

void UiCanvas::Describe(TypeBuilder<UiCanvas>& t) {
    t.Field("mode", &UiCanvas::mode)
        .Field("referenceResolution", &UiCanvas::referenceResolution)
        .Field("matchWidthOrHeight", &UiCanvas::matchWidthOrHeight)
        .Field("scaleWithScreen", &UiCanvas::scaleWithScreen)
        .Field("scaleFactor", &UiCanvas::scaleFactor)
        .Field("sortOrder", &UiCanvas::sortOrder);
}

}  // namespace engine
