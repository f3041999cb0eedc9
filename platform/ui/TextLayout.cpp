/*
 * Places styled runs in a box in three passes. The runs are flattened into one item per character,
 * then a single walk assigns pen positions and cuts the items into line spans, then the lines are
 * measured and aligned. Item positions stay relative to their line's start until the last pass
 * adds the line's offset. MeasureText runs the same layout and keeps only the size.
 */
#include "platform/ui/TextLayout.h"

#include <algorithm>

#include "platform/ui/Font.h"

namespace engine {
namespace {

struct Item {
    char32_t cp;
    std::size_t run;
    float x = 0;
    float advance = 0;
};

// Items [begin, end): a '\n' is left out, but the spaces before a wrap stay in the upper line.
struct LineSpan {
    std::size_t begin, end;
    float size;  // largest em size on the line
};

bool IsSpace(char32_t c) { return c == ' ' || c == '\t'; }

constexpr float kFitTolerance = 1e-3f;  // a line that fits exactly must not wrap on rounding

}  // namespace

TextLayoutResult LayOutText(const Font& font, std::span<const TextRun> runs, const TextLayoutOptions& options,
                            float fallbackSize) {
    TextLayoutResult result;
    std::vector<Item> items;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const std::string& t = runs[r].text;
        for (std::size_t i = 0; i < t.size();) {
            const char32_t c = NextCodepoint(t, i);
            // Dropping '\r' makes "\r\n" a single break.
            if (c != '\r') items.push_back({c, r});
        }
    }
    // Empty text has no lines and zero size, whereas a lone '\n' gives two empty lines.
    if (items.empty()) return result;

    const bool wrap = options.wrap && options.width > 0;
    const float limit = options.width + kFitTolerance;
    std::vector<LineSpan> spans;
    std::size_t lineBegin = 0;
    std::size_t breakAt = 0;  // where a new line may start (after spaces); 0 = none yet
    bool lineHasInk = false;
    float pen = 0;
    // Reads `lineBegin` by reference, so it must be called before that moves to the next line.
    const auto close = [&](std::size_t end, float emptySize) {
        float size = 0;
        for (std::size_t k = lineBegin; k < end; ++k) size = std::max(size, runs[items[k].run].style.size);
        spans.push_back({lineBegin, end, size > 0 ? size : emptySize});
    };

    for (std::size_t i = 0; i < items.size(); ++i) {
        Item& it = items[i];
        const TextStyle& style = runs[it.run].style;
        if (it.cp == '\n') {
            // A blank line takes the size of its own line break's run.
            close(i, style.size > 0 ? style.size : fallbackSize);
            lineBegin = i + 1;
            breakAt = 0;
            lineHasInk = false;
            pen = 0;
            continue;
        }
        const bool space = IsSpace(it.cp);
        const char32_t c = it.cp == '\t' ? U' ' : it.cp;
        const float advance = font.Advance(c, style.size, style.bold) * (it.cp == '\t' ? 4.0f : 1.0f);
        float kern = 0;
        if (i > lineBegin) {
            const Item& prev = items[i - 1];
            const TextStyle& ps = runs[prev.run].style;
            // Kerning applies only within one face and size; a change of colour or italic does not
            // interrupt it.
            if (ps.size == style.size && ps.bold == style.bold && prev.cp != '\t' && it.cp != '\t')
                kern = font.Kerning(prev.cp, it.cp, style.size, style.bold);
        }
        // Spaces never trigger a wrap and may run past the edge; nor does a line break before its
        // first visible character.
        if (wrap && !space && lineHasInk && pen + kern + advance > limit) {
            if (breakAt > lineBegin) {
                // Carry the word after the last spaces to a new line.
                close(breakAt, fallbackSize);
                // With 10-unit characters and width 40, the last letter of "aa bb" would end at
                // 50: the first 'b' moves from 30 to 0 and the pen from 40 to 10. When the word
                // starts at `i` itself, its x is not set yet, so the pen serves as the shift.
                const float shift = breakAt < i ? items[breakAt].x : pen;
                for (std::size_t k = breakAt; k < i; ++k) items[k].x -= shift;
                pen -= shift;
                lineBegin = breakAt;
                breakAt = 0;
                lineHasInk = lineBegin < i;
            }
            // Tested again because the carried part may still be too wide. A line without ink is
            // not broken, so a character wider than the box still gets placed.
            if (lineHasInk && pen + kern + advance > limit) {
                // One word wider than the box: break inside it.
                close(i, fallbackSize);
                lineBegin = i;
                breakAt = 0;
                lineHasInk = false;
                pen = 0;
            }
            // The kerning was computed against a character now on the line above.
            if (i == lineBegin) kern = 0;
        }
        it.x = pen + kern;
        it.advance = advance;
        pen = it.x + advance;
        if (space) {
            // Leading spaces offer no break, as that would leave a blank line above the word.
            if (lineHasInk) breakAt = i + 1;
        } else {
            lineHasInk = true;
        }
    }
    // Closes the last line, which is empty when the text ends in '\n'.
    close(items.size(), fallbackSize);

    // Vertical placement, then alignment inside the box.
    float total = 0;
    for (const LineSpan& s : spans) {
        TextLine line;
        line.height = font.Metrics(s.size).LineHeight() * options.lineSpacing;
        for (std::size_t k = s.begin; k < s.end; ++k)
            if (!IsSpace(items[k].cp)) line.width = std::max(line.width, items[k].x + items[k].advance);
        total += line.height;
        result.size.x = std::max(result.size.x, line.width);
        result.lines.push_back(line);
    }
    result.size.y = total;

    // Relies on the enum's order, three columns per row: Right is 5, so column 2 and row 1.
    const int a = static_cast<int>(options.alignment);
    const int column = a % 3;  // 0 left, 1 centre, 2 right
    const int row = a / 3;     // 0 top, 1 middle, 2 bottom
    // Top edge of the text block. With height 100 and total 40 it is 100, 70 or 40.
    float y = row == 0 ? options.height : row == 1 ? (options.height + total) * 0.5f : total;
    for (std::size_t l = 0; l < spans.size(); ++l) {
        TextLine& line = result.lines[l];
        // The ascent is not scaled by the line spacing, so extra spacing falls below the baseline.
        line.baseline = y - font.Metrics(spans[l].size).ascent;
        y -= line.height;
        // A line wider than the box gets a negative x when centred or right-aligned.
        line.x = column == 0   ? 0
                 : column == 1 ? (options.width - line.width) * 0.5f
                               : options.width - line.width;
        for (std::size_t k = spans[l].begin; k < spans[l].end; ++k) {
            const Item& it = items[k];
            if (IsSpace(it.cp) || it.cp == '\n') continue;
            result.glyphs.push_back({it.cp, line.x + it.x, line.baseline, it.run});
        }
    }
    return result;
}

Vec2 MeasureText(const Font& font, std::span<const TextRun> runs, float maxWidth, float fallbackSize,
                 float lineSpacing) {
    // Height and alignment keep their defaults, since they affect positions but not the size.
    TextLayoutOptions o;
    o.width = maxWidth;
    o.wrap = maxWidth > 0;
    o.lineSpacing = lineSpacing;
    return LayOutText(font, runs, o, fallbackSize).size;
}

}  // namespace engine
