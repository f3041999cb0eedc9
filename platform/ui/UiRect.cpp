/*
 * Converts between anchors, pivot and size on one side and edges on the other, for UiRect and for
 * the plain values that both rectangle components share.
 */
#include "platform/ui/UiRect.h"

namespace engine {

ENGINE_DEFINE_TYPE(UiRect)

namespace {
Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
}  // namespace

void UiRect::SetOffsets(Vec2 offsetMin, Vec2 offsetMax) {
    // Size comes first because the position is derived from it.
    size = offsetMax - offsetMin;
    position = offsetMin + Mul(size, pivot);
}

Vec2 UiRect::OffsetMin() const { return position - Mul(size, pivot); }
Vec2 UiRect::OffsetMax() const { return position + Mul(size, Vec2{1, 1} - pivot); }

UiBox UiRectValues::Resolve(const UiBox& parent) const {
    const Vec2 ps = parent.Size();
    const Vec2 a0 = parent.min + Mul(anchorMin, ps);
    const Vec2 a1 = parent.min + Mul(anchorMax, ps);
    const Vec2 sz = (a1 - a0) + size;
    const Vec2 p = a0 + Mul(a1 - a0, pivot) + position;
    // Steps back from the pivot to the corner. Stretched anchors, a centred pivot and size -20 in
    // a parent 200 wide give width 180, pivot 100 and left edge 10.
    const Vec2 min = p - Mul(sz, pivot);
    return {min, min + sz};
}

Vec2 UiRectValues::PivotPoint(const UiBox& parent) const {
    const Vec2 ps = parent.Size();
    const Vec2 a0 = parent.min + Mul(anchorMin, ps);
    const Vec2 a1 = parent.min + Mul(anchorMax, ps);
    return a0 + Mul(a1 - a0, pivot) + position;
}

void UiRect::Describe(TypeBuilder<UiRect>& t) {
    t.Field("anchorMin", &UiRect::anchorMin)
        .Field("anchorMax", &UiRect::anchorMax)
        .Field("pivot", &UiRect::pivot)
        .Field("position", &UiRect::position)
        .Field("size", &UiRect::size);
}

}  // namespace engine
