#pragma once
// Geometry shared by the interface's layout, hit test and draw list.
#include <array>
#include <cstddef>
#include <vector>

#include "platform/math/Math.h"

namespace engine {

class Texture;

/// An axis-aligned rectangle; min is the bottom-left corner (y up).
struct UiBox {
    Vec2 min;
    Vec2 max;

    float Width() const { return max.x - min.x; }
    float Height() const { return max.y - min.y; }
    Vec2 Size() const { return max - min; }
    Vec2 Center() const { return (min + max) * 0.5f; }
    /// Edges included; an empty or inverted box contains nothing.
    bool Contains(Vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && !Empty();
    }
    bool Empty() const { return !(max.x > min.x && max.y > min.y); }
    bool operator==(const UiBox&) const = default;
};

/// Where an element's rectangle lands: a point (x, y) in canvas units from the rectangle's
/// bottom-left corner is drawn at origin + ux * x + uy * y. Screen pixels (z 0) for overlay
/// canvases, world units for world-space canvases.
struct UiPlacement {
    Vec3 origin;
    Vec3 ux{1, 0, 0};
    Vec3 uy{0, 1, 0};
    float width = 0;   // canvas units
    float height = 0;  // canvas units

    Vec3 At(float x, float y) const { return origin + ux * x + uy * y; }
    /// (0, 0) is the bottom-left corner, (1, 1) the top-right one.
    Vec3 AtNormalized(float u, float v) const { return At(u * width, v * height); }
};

/// One textured, tinted quad; triangles are quads whose last two corners coincide.
/// Corners run bottom-left, bottom-right, top-right, top-left (for triangles: centre, then two
/// points of the edge). Draw both windings: radial fills turn either way.
struct UiQuad {
    std::array<Vec3, 4> corners;
    std::array<Vec2, 4> uvs;           // (0, 0) is the bottom-left of the texture
    Color color;                       // multiplied with the texture; alpha already includes groups
    const Texture* texture = nullptr;  // null: plain colour. Valid until the end of the frame
};

/// The quads of one canvas, in drawing order (later quads cover earlier ones).
struct UiDrawBatch {
    bool worldSpace = false;  // world-space canvases go with the 3D scene, overlays on top of it
    int sortOrder = 0;
    std::size_t firstQuad = 0;
    std::size_t quadCount = 0;
};

/// Everything the interface draws this frame: world-space batches first, then overlays by
/// sort order.
struct UiDrawList {
    std::vector<UiQuad> quads;
    std::vector<UiDrawBatch> batches;

    void Clear() {
        quads.clear();
        batches.clear();
    }
};

}  // namespace engine
