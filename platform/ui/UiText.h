#pragma once
// A text label: rich text (see RichText.h) laid out in its element's rectangle (see
// TextLayout.h) with a font (the shipped one when none is set).
//
// Colours: a glyph takes `color`, or the open colour tag's red, green and blue (the tag's alpha
// multiplying the label's); then `faceColor` multiplies it, then the canvas groups' alpha.
// Italic glyphs lean by a shear; bold ones use the font's bold face.
#include <array>
#include <string>
#include <vector>

#include "platform/core/Core.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UiDrawList.h"

namespace engine {

const EnumInfo& DescribeEnum(UiTextAlignment);

class UiText : public Component {
    ENGINE_COMPONENT(UiText, Component)
public:
    std::string text;
    Ref<Font> font;  // empty: the engine's shipped font
    float fontSize = 36;
    UiTextAlignment alignment = UiTextAlignment::TopLeft;
    Color color = Color::White();
    Color faceColor = Color::White();
    bool richText = true;
    bool wrap = true;
    float lineSpacing = 1;
    bool hitTarget = true;  // catches the pointer over its whole rectangle

    void SetText(std::string value) { text = std::move(value); }
    const std::string& GetText() const { return text; }
    void SetColor(Color c) { color = c; }
    void SetFaceColor(Color c) { faceColor = c; }

    /// The font drawn with: `font`, or the shipped one (null when it cannot be loaded).
    Font* ResolvedFont() const;
    std::vector<TextRun> Runs() const { return ParseRichText(text, fontSize, richText); }
    /// The size the text needs, wrapped at `maxWidth` when it is above 0; zero without a font.
    Vec2 PreferredSize(float maxWidth = 0) const;
    /// The layout in a box of the given size (cached until something it depends on changes).
    const TextLayoutResult& LayoutIn(float width, float height);

    /// Appends the glyph quads for `place`; `alpha` is the canvas groups' alpha.
    void AppendQuads(const UiPlacement& place, float alpha, std::vector<UiQuad>& out);

    static void Describe(TypeBuilder<UiText>& t);

    static constexpr float kItalicShear = 0.2f;

private:
    struct Glyph {
        std::array<Vec2, 4> corners;  // canvas units from the box's bottom-left corner
        Vec2 uv0, uv1;
        bool hasColor = false;
        Color color;
    };
    struct Key {
        std::string text;
        InstanceId font = 0;
        float fontSize = 0, width = 0, height = 0, lineSpacing = 0;
        UiTextAlignment alignment = UiTextAlignment::TopLeft;
        bool richText = false, wrap = false;
        bool operator==(const Key&) const = default;
    };
    void Refresh(Font& f, float width, float height);

    Key m_key;
    bool m_cached = false;
    TextLayoutResult m_layout;
    std::vector<TextRun> m_runs;
    std::vector<Glyph> m_glyphs;
};

}  // namespace engine
