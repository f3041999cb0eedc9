/*
 * Checks how ParseRichText splits tagged text into styled runs and how NextCodepoint reads UTF-8.
 * The tag test is table driven: a case lists its runs in the short Expect form, Make expands them
 * into TextRun values, and the whole vectors are compared. Describe prints the parsed runs when
 * they differ. The other tests cover parsing with tags switched off and decoding malformed bytes.
 */
#include <gtest/gtest.h>

#include "platform/ui/RichText.h"

using namespace engine;

namespace {

// The defaults describe untagged text, so a case spells out just what its tags change. The size of
// 10 has to match the base size passed to ParseRichText in the table test.
struct Expect {
    std::string text;
    bool bold = false, italic = false;
    float size = 10;
    const char* color = nullptr;  // "#RRGGBBAA" of an open colour tag
};

TextRun Make(const Expect& r) {
    TextRun out{r.text, {}};
    out.style.bold = r.bold;
    out.style.italic = r.italic;
    out.style.size = r.size;
    if (r.color) {
        // Reads the i-th pair of digits after the '#': for "#00FF0080", hex(3) takes "80", which
        // is 128 / 255. Expected colours therefore need all eight digits, even where the tag
        // itself gives six.
        const auto hex = [&](int i) {
            return std::stoi(std::string(r.color + 1 + i * 2, 2), nullptr, 16) / 255.0f;
        };
        out.style.hasColor = true;
        out.style.color = {hex(0), hex(1), hex(2), hex(3)};
    }
    return out;
}

std::string Describe(const std::vector<TextRun>& runs) {
    std::string s;
    for (const TextRun& r : runs)
        s += "[" + r.text + (r.style.bold ? " b" : "") + (r.style.italic ? " i" : "") + " " +
             std::to_string(r.style.size) + (r.style.hasColor ? " col" : "") + "]";
    return s;
}

}  // namespace

TEST(RichText, TagsSplitTheTextIntoStyledRuns) {
    struct Case {
        const char* text;
        std::vector<Expect> runs;
    };
    // Percentages apply to the enclosing size: 50% of the base 10 is 5, and 200% inside size=20 is
    // 40.
    const Case cases[] = {
        {"plain", {{"plain"}}},
        {"<b>bold</b> rest", {{"bold", true}, {" rest"}}},
        {"<i>lean</i>", {{"lean", false, true}}},
        {"<B><I>both</i></b>", {{"both", true, true}}},
        {"<size=20>big</size>small", {{"big", false, false, 20}, {"small"}}},
        {"<size=50%>half</size>", {{"half", false, false, 5}}},
        {"<color=#FF0000>red</color>", {{"red", false, false, 10, "#FF0000FF"}}},
        {"<color=#00FF0080>green</color>", {{"green", false, false, 10, "#00FF0080"}}},
        {"<COLOR=#ff7f00>x</color>", {{"x", false, false, 10, "#FF7F00FF"}}},
        {"<color=\"#0000FF\">q</color>", {{"q", false, false, 10, "#0000FFFF"}}},
        {"<color=#FF0000>r<color=#0000FF>b</color>r</color>",
         {{"r", false, false, 10, "#FF0000FF"},
          {"b", false, false, 10, "#0000FFFF"},
          {"r", false, false, 10, "#FF0000FF"}}},
        {"<size=20><size=200%>x</size>y</size>", {{"x", false, false, 40}, {"y", false, false, 20}}},
        {"a<b></b>b", {{"ab"}}},
        // Unknown tags and bad values are text, shown as written.
        {"<u>x</u>", {{"<u>x</u>"}}},
        {"<color=red>x</color>", {{"<color=red>x</color>"}}},
        {"<color=#12345>x", {{"<color=#12345>x"}}},
        {"<size=abc>x", {{"<size=abc>x"}}},
        {"<size=-3>x", {{"<size=-3>x"}}},
        {"<b=1>x", {{"<b=1>x"}}},
        // Unbalanced tags: a close with nothing open is text, an open tag runs to the end.
        {"</b>x", {{"</b>x"}}},
        {"<b>x</i>", {{"x</i>", true}}},
        {"<b>open", {{"open", true}}},
        {"a < b", {{"a < b"}}},
        {"a <b c", {{"a <b c"}}},
        {"<<b>x</b>", {{"<"}, {"x", true}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::vector<TextRun> expected;
        for (const Expect& r : c.runs) expected.push_back(Make(r));
        const auto got = ParseRichText(c.text, 10);
        EXPECT_EQ(got, expected) << c.text << " gave " << Describe(got);
    }
}

TEST(RichText, WithoutRichTextTagsAreText) {
    const auto runs = ParseRichText("<b>x</b>", 12, false);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, "<b>x</b>");
    EXPECT_FALSE(runs[0].style.bold);
    EXPECT_EQ(runs[0].style.size, 12);
}

TEST(RichText, Utf8DecodesAndMalformedBytesReadAsReplacement) {
    struct Case {
        std::string text;
        std::vector<char32_t> codepoints;
    };
    const Case cases[] = {
        {"A\xC3\xA9", {U'A', 0xE9}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xC3", {0xFFFD}},          // cut off
        {"\xC0\xAF", {0xFFFD}},      // overlong
        {"\xED\xA0\x80", {0xFFFD}},  // a surrogate
        {"\x80x", {0xFFFD, U'x'}},   // a stray continuation byte
        {"\xE2\x28\xA1", {0xFFFD, U'(', 0xFFFD}},
    };
    for (const Case& c : cases) {
        std::vector<char32_t> got;
        // The loop has no step of its own: NextCodepoint moves i forward, and must do so on bad
        // bytes too or the loop would not end. After the broken E2, the '(' is still read as
        // itself.
        for (std::size_t i = 0; i < c.text.size();) got.push_back(NextCodepoint(c.text, i));
        EXPECT_EQ(got, c.codepoints) << c.text;
    }
}
