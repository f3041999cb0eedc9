/*
 * Checks measuring and line layout against the shipped font. The fixture's helpers parse a string
 * and pass the runs to MeasureText or LayOutText with the same base size. Expected values are
 * computed from the font's own advances, kerning and metrics, so no glyph widths are written into
 * the tests. Vertical positions grow upwards, with the first line at the top of the box.
 */
#include <gtest/gtest.h>

#include "platform/ui/Font.h"
#include "platform/ui/TextLayout.h"

using namespace engine;

namespace {

class TextLayout : public ::testing::Test {
protected:
    // The font is loaded when the fixture is constructed, before this runs. A fatal failure here
    // skips the test body, which dereferences the font without checking it.
    void SetUp() override { ASSERT_NE(font, nullptr); }

    std::vector<TextRun> Runs(std::string_view text, float size = 20) { return ParseRichText(text, size); }
    float Width(std::string_view text, float size = 20) {
        const auto runs = Runs(text, size);
        return MeasureText(*font, runs, 0, size).x;
    }
    TextLayoutResult Lay(std::string_view text, TextLayoutOptions o, float size = 20) {
        const auto runs = Runs(text, size);
        return LayOutText(*font, runs, o, size);
    }
    float LineHeight(float size = 20) { return font->Metrics(size).LineHeight(); }

    std::unique_ptr<Font> font = Font::LoadShipped();
};

}  // namespace

TEST_F(TextLayout, MeasuringAddsAdvancesAndKerningAndScalesWithTheSize) {
    const float expected = font->Advance(U'A', 20, false) + font->Kerning(U'A', U'V', 20, false) +
                           font->Advance(U'V', 20, false);
    EXPECT_FLOAT_EQ(Width("AV"), expected);
    EXPECT_NEAR(Width("Hello, world", 40), 2 * Width("Hello, world", 20), 1e-3f);
    const auto runs = Runs("Hello");
    EXPECT_FLOAT_EQ(MeasureText(*font, runs, 0, 20).y, LineHeight());
    // Empty text measures zero in height as well, not one empty line.
    EXPECT_EQ(MeasureText(*font, Runs(""), 0, 20), (Vec2{0, 0}));
}

TEST_F(TextLayout, SpacesAtTheEndDoNotCountButSpacesAtTheStartDo) {
    EXPECT_FLOAT_EQ(Width("ab   "), Width("ab"));
    EXPECT_GT(Width("  ab"), Width("ab"));
}

TEST_F(TextLayout, LinesWrapAtTheLastSpaceThatFits) {
    struct Case {
        const char* what;
        const char* text;
        float width;
        std::vector<std::string> lines;
    };
    // Using the measured width itself as the limit checks that a line exactly as wide as the box
    // does not wrap.
    const float oneTwo = Width("one two");
    // In the long word case the limit is the width of "abc" plus half a unit, so the word has no
    // space to break at and is cut into "abc", "def" and "gh".
    const Case cases[] = {
        {"exact fit keeps one line", "one two", oneTwo, {"one two"}},
        {"the third word wraps", "one two three", oneTwo + 1, {"one two", "three"}},
        {"spaces at the break are dropped", "one two    three", oneTwo + 1, {"one two", "three"}},
        {"each word its own line", "one two three", Width("three") + 1, {"one", "two", "three"}},
        {"a long word breaks inside", "abcdefgh", Width("abc") + 0.5f, {"abc", "def", "gh"}},
        {"line breaks are kept", "a\n\nb", 1000, {"a", "", "b"}},
    };
    for (const Case& c : cases) {
        TextLayoutOptions o;
        o.width = c.width;
        const TextLayoutResult r = Lay(c.text, o);
        ASSERT_EQ(r.lines.size(), c.lines.size()) << c.what;
        // Lines are compared by width, not by text. A space carried over to the start of a line
        // would show, because leading spaces count towards the width.
        for (std::size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_NEAR(r.lines[i].width, Width(c.lines[i]), 1e-3f) << c.what << " line " << i;
        EXPECT_FLOAT_EQ(r.size.y, LineHeight() * static_cast<float>(c.lines.size())) << c.what;
        EXPECT_LE(r.size.x, std::max(c.width, Width("abc")) + 1e-3f) << c.what;
    }
}

TEST_F(TextLayout, WithoutWrappingOrWidthOnlyLineBreaksSplit) {
    TextLayoutOptions o;
    o.width = 10;
    o.wrap = false;
    EXPECT_EQ(Lay("one two three", o).lines.size(), 1u);
    o.wrap = true;
    // A width of 0 means no limit: with wrapping on, the text still splits just at its line break.
    o.width = 0;
    EXPECT_EQ(Lay("one two three\nfour", o).lines.size(), 2u);
}

TEST_F(TextLayout, AlignmentPlacesTheLinesInTheBox) {
    const float w = Width("ab");
    const float h = LineHeight();
    const float ascent = font->Metrics(20).ascent;
    // The alignment's number picks the column by a % 3 and the row by a / 3, so the enumerators
    // must run left to right, top row first. For a = 5 that gives the right column, x = 400 - w,
    // and the middle row, with the line's top at (300 + h) / 2.
    const float xs[3] = {0, (400 - w) / 2, 400 - w};
    const float tops[3] = {300, (300 + h) / 2, h};
    for (int a = 0; a < 9; ++a) {
        TextLayoutOptions o;
        o.width = 400;
        o.height = 300;
        o.alignment = static_cast<UiTextAlignment>(a);
        const TextLayoutResult r = Lay("ab", o);
        ASSERT_EQ(r.lines.size(), 1u);
        EXPECT_NEAR(r.lines[0].x, xs[a % 3], 1e-3f) << a;
        EXPECT_NEAR(r.lines[0].baseline, tops[a / 3] - ascent, 1e-3f) << a;
        ASSERT_EQ(r.glyphs.size(), 2u);
        EXPECT_NEAR(r.glyphs[0].x, xs[a % 3], 1e-3f) << a;
    }
}

TEST_F(TextLayout, EachLineIsAsTallAsItsLargestSizeTimesTheSpacing) {
    TextLayoutOptions o;
    o.lineSpacing = 1.5f;
    o.height = 500;
    // The first line mixes sizes 40 and 20 and takes its height from the 40. The spacing factor
    // stretches the line's height but does not move the first baseline, which stays one unscaled
    // ascent below the top at 500.
    const TextLayoutResult r = Lay("<size=40>A</size>a\nb", o);
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_FLOAT_EQ(r.lines[0].height, LineHeight(40) * 1.5f);
    EXPECT_FLOAT_EQ(r.lines[1].height, LineHeight(20) * 1.5f);
    EXPECT_FLOAT_EQ(r.lines[0].baseline, 500 - font->Metrics(40).ascent);
    EXPECT_FLOAT_EQ(r.lines[1].baseline, 500 - r.lines[0].height - font->Metrics(20).ascent);
    EXPECT_FLOAT_EQ(r.size.y, r.lines[0].height + r.lines[1].height);
}

TEST_F(TextLayout, BoldTextMeasuresWithTheBoldFace) {
    EXPECT_GT(Width("<b>mmmm</b>"), Width("mmmm"));
    // Italic text keeps the regular widths, unlike bold.
    EXPECT_FLOAT_EQ(Width("<i>mmmm</i>"), Width("mmmm"));
}

TEST_F(TextLayout, OnlyVisibleCharactersArePlaced) {
    TextLayoutOptions o;
    const TextLayoutResult r = Lay("a b\tc\r\nd", o);
    // The two spaces, the carriage return and the line feed yield no glyphs, so the eight
    // characters leave four and 'd' has index 3.
    ASSERT_EQ(r.glyphs.size(), 4u);
    EXPECT_EQ(r.glyphs[3].codepoint, U'd');
    EXPECT_EQ(r.lines.size(), 2u);
    EXPECT_FLOAT_EQ(r.glyphs[3].x, 0);
}
