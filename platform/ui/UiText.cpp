/*
 * Turns a label's rich text into textured glyph quads. Refresh parses the text, lays out the runs
 * and stores each glyph's corners in box space, together with a key of the inputs it used.
 * LayoutIn and AppendQuads both go through Refresh, so they share one cached layout, which holds
 * the last box size asked for. AppendQuads applies the label's colours and the placement on each
 * call, so changing those needs no new layout. PreferredSize measures afresh and leaves the cache
 * alone.
 */
#include "platform/ui/UiText.h"

#include "platform/core/CheckReport.h"
#include "platform/ui/UiSystem.h"

namespace engine {

ENGINE_DEFINE_TYPE(UiText)

const EnumInfo& DescribeEnum(UiTextAlignment) {
    static const EnumInfo info{"UiTextAlignment",
                               {{"TopLeft", 0},
                                {"Top", 1},
                                {"TopRight", 2},
                                {"Left", 3},
                                {"Center", 4},
                                {"Right", 5},
                                {"BottomLeft", 6},
                                {"Bottom", 7},
                                {"BottomRight", 8}}};
    return info;
}

Font* UiText::ResolvedFont() const {
    if (Font* f = font.Get()) return f;
    return UiSystem::Of(Owner().GetWorld().GetEngine()).DefaultFont();
}

Vec2 UiText::PreferredSize(float maxWidth) const {
    const Font* f = ResolvedFont();
    // Written as a negated comparison so that a NaN size is turned away along with zero and
    // negative ones.
    if (!f || !(fontSize > 0)) return {};
    const std::vector<TextRun> runs = Runs();
    return MeasureText(*f, runs, maxWidth, fontSize, lineSpacing);
}

// The result refers to the label's own cache, so a later call with another size or changed text
// rewrites it in place; copy it to keep it. Without a font the shared empty layout is returned.
const TextLayoutResult& UiText::LayoutIn(float width, float height) {
    static const TextLayoutResult empty;
    Font* f = ResolvedFont();
    if (!f) return empty;
    Refresh(*f, width, height);
    return m_layout;
}

void UiText::Refresh(Font& f, float width, float height) {
    const Key& k = m_key;
    // Compares field by field so that a hit does not copy the text into a new Key. Any new field
    // that affects layout must be added here and to Key, or stale glyphs stay on screen.
    if (m_cached && k.font == f.GetInstanceId() && k.fontSize == fontSize && k.width == width &&
        k.height == height && k.lineSpacing == lineSpacing && k.alignment == alignment &&
        k.richText == richText && k.wrap == wrap && k.text == text)
        return;
    // The key is stored before the size check below, so a label with an unusable font size caches
    // an empty result.
    m_key = Key{text, f.GetInstanceId(), fontSize, width, height, lineSpacing, alignment, richText, wrap};
    m_cached = true;
    m_glyphs.clear();
    m_runs.clear();
    m_layout = {};
    if (!(fontSize > 0)) return;

    m_runs = ParseRichText(text, fontSize, richText);
    TextLayoutOptions o;
    o.width = width;
    o.height = height;
    o.wrap = wrap;
    o.alignment = alignment;
    o.lineSpacing = lineSpacing;
    m_layout = LayOutText(f, m_runs, o, fontSize);

    for (const PlacedGlyph& g : m_layout.glyphs) {
        const TextStyle& style = m_runs[g.run].style;
        GlyphPicture p;
        // A glyph without a picture adds no quad; the others keep their places, since the layout
        // has already set their positions.
        if (!f.Picture(g.codepoint, style.size, style.bold, p)) continue;
        Glyph out;
        const float x0 = g.x + p.x0, x1 = g.x + p.x1;
        const float y0 = g.baseline + p.y0, y1 = g.baseline + p.y1;
        // The lean grows with the distance from the baseline: a corner 10 units above it moves 2
        // to the right, one 5 below moves 1 to the left.
        const float lean0 = style.italic ? (y0 - g.baseline) * kItalicShear : 0.0f;
        const float lean1 = style.italic ? (y1 - g.baseline) * kItalicShear : 0.0f;
        out.corners = {Vec2{x0 + lean0, y0}, Vec2{x1 + lean0, y0}, Vec2{x1 + lean1, y1},
                       Vec2{x0 + lean1, y1}};
        out.uv0 = {p.u0, p.v0};
        out.uv1 = {p.u1, p.v1};
        out.hasColor = style.hasColor;
        out.color = style.color;
        m_glyphs.push_back(out);
    }
}

void UiText::AppendQuads(const UiPlacement& place, float alpha, std::vector<UiQuad>& out) {
    Font* f = ResolvedFont();
    if (!f) return;
    Refresh(*f, place.width, place.height);
    const Texture* atlas = &f->Atlas();
    for (const Glyph& g : m_glyphs) {
        // Only the tag's alpha combines with the label's: 0.5 on each gives 0.25, before faceColor
        // and the group alpha multiply it further.
        Color c = g.hasColor ? Color{g.color.r, g.color.g, g.color.b, color.a * g.color.a} : color;
        c = c * faceColor;
        c.a *= alpha;
        if (!(c.a > 0)) continue;
        UiQuad q;
        for (int i = 0; i < 4; ++i) q.corners[i] = place.At(g.corners[i].x, g.corners[i].y);
        // Listed in the same order as the corners from Refresh: (x0, y0), (x1, y0), (x1, y1), (x0,
        // y1). Changing one order alone would twist the picture.
        q.uvs = {g.uv0, Vec2{g.uv1.x, g.uv0.y}, g.uv1, Vec2{g.uv0.x, g.uv1.y}};
        q.color = c;
        q.texture = atlas;
        out.push_back(q);
    }
}

void UiText::Describe(TypeBuilder<UiText>& t) {
    t.Field("text", &UiText::text)
        .Field("font", &UiText::font)
        .Field("fontSize", &UiText::fontSize)
        .Field("alignment", &UiText::alignment)
        .Field("color", &UiText::color)
        .Field("faceColor", &UiText::faceColor)
        .Field("richText", &UiText::richText)
        .Field("wrap", &UiText::wrap)
        .Field("lineSpacing", &UiText::lineSpacing)
        .Field("hitTarget", &UiText::hitTarget)
        .Operation("SetText", &UiText::SetText);
    // Uses the same test as Refresh, so the labels reported here are those that would draw no
    // glyphs because of their size.
    t.Check([](const UiText& text, CheckReport& report) {
        if (!(text.fontSize > 0))
            report.Add("UiText.fontSize", "expected more than 0, got " + std::to_string(text.fontSize));
    });
}

}  // namespace engine
