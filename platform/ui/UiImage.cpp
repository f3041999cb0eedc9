/*
 * Turns an image into textured quads inside the placement it is given. AppendQuads picks the
 * texture area and the fill shape, and a Painter then maps fractions of the rectangle to both
 * positions and texture coordinates. A partial fill therefore crops the sprite and does not
 * squeeze it. Radial fills are built as a fan of triangles around the centre.
 */
#include "platform/ui/UiImage.h"

#include <algorithm>
#include <cmath>

namespace engine {

ENGINE_DEFINE_TYPE(UiImage)

const EnumInfo& DescribeEnum(UiImageFill) {
    static const EnumInfo info{"UiImageFill",
                               {{"None", 0}, {"Horizontal", 1}, {"Vertical", 2}, {"Radial", 3}}};
    return info;
}

namespace {

struct Painter {
    // Held by reference, like the output list, so a Painter must not outlive the call that made
    // it.
    const UiPlacement& place;
    Vec2 uvMin, uvMax;
    Color color;
    const Texture* texture;
    std::vector<UiQuad>& out;

    Vec2 Uv(Vec2 n) const {
        return {uvMin.x + (uvMax.x - uvMin.x) * n.x, uvMin.y + (uvMax.y - uvMin.y) * n.y};
    }
    /// Corners as fractions of the rectangle.
    void Quad(Vec2 a, Vec2 b, Vec2 c, Vec2 d) const {
        UiQuad q;
        const Vec2 n[4] = {a, b, c, d};
        for (int i = 0; i < 4; ++i) {
            q.corners[i] = place.AtNormalized(n[i].x, n[i].y);
            q.uvs[i] = Uv(n[i]);
        }
        q.color = color;
        q.texture = texture;
        out.push_back(q);
    }
    void Box(float u0, float v0, float u1, float v1) const { Quad({u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}); }
};

/// Where a ray from the centre at `degrees` leaves the unit square.
Vec2 SquareEdgePoint(float degrees) {
    const float r = degrees * math::kDeg2Rad;
    const float c = std::cos(r), s = std::sin(r);
    // Dividing by the larger component puts the point on the nearest side; at 45 degrees this
    // gives (1, 1). The larger one is never near zero, as sine and cosine cannot both vanish.
    const float t = 0.5f / std::max(std::fabs(c), std::fabs(s));
    return {0.5f + c * t, 0.5f + s * t};
}

/// A sector of `amount` × 360° from the origin direction: a fan of triangles, split at the
/// square's corners so that each triangle's outer edge lies on one side of the square.
void Radial(const Painter& p, float amount, int origin, bool clockwise) {
    static constexpr float kStart[4] = {-90, 0, 90, 180};  // bottom, right, top, left
    // The double remainder wraps any origin into 0 to 3, negative ones too: -1 becomes 3, the left
    // side.
    const float start = kStart[((origin % 4) + 4) % 4];
    const float dir = clockwise ? -1.0f : 1.0f;
    const float sweep = 360.0f * amount;
    std::vector<float> progress{0};
    for (float corner : {45.0f, 135.0f, 225.0f, 315.0f}) {
        // Distance from the start to this corner in the sweep's direction. fmod keeps the sign, so
        // negative results are moved up by a full turn.
        float along = std::fmod((corner - start) * dir, 360.0f);
        if (along < 0) along += 360.0f;
        if (along > 0 && along < sweep) progress.push_back(along);
    }
    std::sort(progress.begin(), progress.end());
    // Each kept corner lies below the sweep, so adding it after the sort keeps the list ascending.
    // Half a turn clockwise from the bottom gives 0, 45, 135, 180: three triangles covering the
    // left half.
    progress.push_back(sweep);
    const Vec2 centre{0.5f, 0.5f};
    for (std::size_t i = 0; i + 1 < progress.size(); ++i) {
        const Vec2 a = SquareEdgePoint(start + dir * progress[i]);
        const Vec2 b = SquareEdgePoint(start + dir * progress[i + 1]);
        p.Quad(centre, a, b, b);
    }
}

}  // namespace

float UiImage::DrawnFillAmount() const { return std::isnan(fillAmount) ? 0.0f : math::Clamp01(fillAmount); }

void UiImage::AppendQuads(const UiPlacement& place, Color drawColor, std::vector<UiQuad>& out) const {
    const Sprite* s = sprite.Get();
    const Texture* tex = s ? s->texture.Get() : nullptr;
    Vec2 uvMin{0, 0}, uvMax{1, 1};
    if (tex && tex->Width() > 0 && tex->Height() > 0) {
        const float w = static_cast<float>(tex->Width()), h = static_cast<float>(tex->Height());
        uvMin = {s->rect.x / w, s->rect.y / h};
        uvMax = {(s->rect.x + s->rect.width) / w, (s->rect.y + s->rect.height) / h};
    } else {
        // Without a usable texture the quad is drawn in plain colour, and the full 0 to 1 texture
        // range stays in place.
        tex = nullptr;
    }
    const Painter p{place, uvMin, uvMax, drawColor, tex, out};
    const float a = DrawnFillAmount();
    // Only 1 selects the far edge; other origins fill from the left or bottom. A quarter from the
    // far edge covers 0.75 to 1.
    const bool fromFar = fillOrigin == 1;
    switch (fill) {
        case UiImageFill::None: p.Box(0, 0, 1, 1); return;
        case UiImageFill::Horizontal:
            if (a > 0) p.Box(fromFar ? 1 - a : 0, 0, fromFar ? 1 : a, 1);
            return;
        case UiImageFill::Vertical:
            if (a > 0) p.Box(0, fromFar ? 1 - a : 0, 1, fromFar ? 1 : a);
            return;
        case UiImageFill::Radial:
            // A full turn is the whole rectangle, so one quad replaces the fan.
            if (a >= 1)
                p.Box(0, 0, 1, 1);
            else if (a > 0)
                Radial(p, a, fillOrigin, fillClockwise);
            return;
    }
}

void UiImage::Describe(TypeBuilder<UiImage>& t) {
    t.Field("sprite", &UiImage::sprite)
        .Field("color", &UiImage::color)
        .Field("fill", &UiImage::fill)
        .Field("fillAmount", &UiImage::fillAmount)
        .Field("fillOrigin", &UiImage::fillOrigin)
        .Field("fillClockwise", &UiImage::fillClockwise)
        .Field("hitTarget", &UiImage::hitTarget)
        .Operation("SetFillAmount", &UiImage::SetFillAmount);
}

}  // namespace engine
