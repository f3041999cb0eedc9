/*
 * Converts a rectangle between pivot position with size and corner offsets from the anchors, and
 * registers its fields by name.
 */
#include "platform/ui/UiRect.h"

namespace engine {

ENGINE_DEFINE_TYPE(UiRect)

namespace {
Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
}  // namespace

void UiRect::SetOffsets(Vec2 offsetMin, Vec2 offsetMax) {
    size = offsetMax - offsetMin;
    // With a centred pivot, offsets (10, 10) and (-10, -10) give size (-20, -20) and position (0,
    // 0).
    position = offsetMin + Mul(size, pivot);
}

Vec2 UiRect::OffsetMin() const { return position - Mul(size, pivot); }
Vec2 UiRect::OffsetMax() const { return position + Mul(size, Vec2{1, 1} - pivot); }

void UiRect::Describe(TypeBuilder<UiRect>& t) {
    t.Field("anchorMin", &UiRect::anchorMin)
        .Field("anchorMax", &UiRect::anchorMax)
        .Field("pivot", &UiRect::pivot)
        .Field("position", &UiRect::position)
        .Field("size", &UiRect::size);
}

}  // namespace engine
