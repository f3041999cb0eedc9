#pragma once
// The rectangle of an interface element, laid out inside its parent's rectangle.
//
// Anchors are fractions of the parent's rectangle: (0, 0) its bottom-left corner, (1, 1) its
// top-right one. The element's size is the span between its two anchors plus `size`; its pivot
// (a fraction of its own rectangle) sits `position` away from the anchor point, the point
// between the two anchors chosen by the pivot. With both anchors at one point, `size` is the
// size and `position` the pivot's offset from that point. Units are canvas units (screen pixels
// divided by the canvas's scale). An element without a UiRect fills its parent.
//
// In an overlay canvas the layout alone places elements; the transform's local scale (x, y)
// scales an element and its children about its pivot. In a world-space canvas transforms place
// elements and the rectangle gives their size and pivot (see UiCanvas).
#include "platform/core/Core.h"
#include "platform/ui/UiDrawList.h"

namespace engine {

/// The values that place a rectangle inside its parent's, as UiRect describes them.
struct UiRectValues {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position;
    Vec2 size{100, 100};

    // Inline: every element of every canvas is placed with both in every layout.
    UiBox Resolve(const UiBox& parent) const {
        const Vec2 ps = parent.Size();
        const Vec2 a0 = parent.min + Mul(anchorMin, ps);
        const Vec2 a1 = parent.min + Mul(anchorMax, ps);
        const Vec2 sz = (a1 - a0) + size;
        const Vec2 p = a0 + Mul(a1 - a0, pivot) + position;
        const Vec2 min = p - Mul(sz, pivot);
        return {min, min + sz};
    }
    Vec2 PivotPoint(const UiBox& parent) const {
        const Vec2 ps = parent.Size();
        const Vec2 a0 = parent.min + Mul(anchorMin, ps);
        const Vec2 a1 = parent.min + Mul(anchorMax, ps);
        return a0 + Mul(a1 - a0, pivot) + position;
    }

private:
    static constexpr Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
};

class UiRect : public Component {
    ENGINE_COMPONENT(UiRect, Component)
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position;        // pivot's offset from the anchor point
    Vec2 size{100, 100};  // added to the anchors' span

    void SetAnchors(Vec2 min, Vec2 max) {
        anchorMin = min;
        anchorMax = max;
    }
    /// Sets the edges as offsets from the anchors: `offsetMin` moves the bottom-left corner from
    /// the lower anchor, `offsetMax` the top-right corner from the upper one. Keeps the pivot.
    void SetOffsets(Vec2 offsetMin, Vec2 offsetMax);
    Vec2 OffsetMin() const;
    Vec2 OffsetMax() const;
    /// Anchors at (0, 0) and (1, 1) with no offsets: the element fills its parent.
    void Stretch() {
        SetAnchors({0, 0}, {1, 1});
        SetOffsets({0, 0}, {0, 0});
    }

    UiRectValues Values() const { return {anchorMin, anchorMax, pivot, position, size}; }
    /// This rectangle inside `parent` (both in the same units).
    UiBox Resolve(const UiBox& parent) const { return Values().Resolve(parent); }
    /// Where the pivot lands inside `parent`.
    Vec2 PivotPoint(const UiBox& parent) const { return Values().PivotPoint(parent); }

    static void Describe(TypeBuilder<UiRect>& t);
};

}  // namespace engine
