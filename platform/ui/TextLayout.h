#pragma once
// Measuring, wrapping and aligning text runs in a box.
//
// Lines break at '\n'; with wrapping on and a width above 0 they also break before a word that
// would cross the width (at the spaces before it, which are dropped), and inside a word that
// is wider than the whole box. Trailing spaces do not count towards a line's width. A line is
// as tall as its largest size's line height times the line spacing. Text that does not fit
// the box overflows it; nothing is clipped.
#include <span>
#include <vector>

#include "platform/ui/RichText.h"

namespace engine {

class Font;

enum class UiTextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

struct TextLayoutOptions {
    float width = 0;   // box width, canvas units
    float height = 0;  // box height, for vertical alignment
    bool wrap = true;  // break lines to fit `width` (when it is above 0)
    UiTextAlignment alignment = UiTextAlignment::TopLeft;
    float lineSpacing = 1;
};

/// A visible character placed in the box: pen position on its baseline, from the box's
/// bottom-left corner, y up.
struct PlacedGlyph {
    char32_t codepoint = 0;
    float x = 0;
    float baseline = 0;
    std::size_t run = 0;  // index of its run (style)
};

struct TextLine {
    float width = 0;     // without trailing spaces
    float height = 0;    // line height times spacing
    float baseline = 0;  // from the box's bottom
    float x = 0;         // where the line starts after alignment
};

struct TextLayoutResult {
    std::vector<PlacedGlyph> glyphs;  // spaces and line breaks are not listed
    std::vector<TextLine> lines;
    Vec2 size;  // widest line, sum of line heights
};

/// Lays out `runs` in a box. `fallbackSize` sizes lines that hold no character.
TextLayoutResult LayOutText(const Font& font, std::span<const TextRun> runs, const TextLayoutOptions& options,
                            float fallbackSize);
/// The size the runs need: the widest line and the total height, wrapped at `maxWidth` when it
/// is above 0.
Vec2 MeasureText(const Font& font, std::span<const TextRun> runs, float maxWidth, float fallbackSize,
                 float lineSpacing = 1);

}  // namespace engine
