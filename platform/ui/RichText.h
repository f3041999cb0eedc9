#pragma once
// Rich text: a label's text split into runs of one style.
//
// Tags: <b>...</b> bold, <i>...</i> italic, <size=N>...</size> an em size of N canvas units
// (or N% of the size around it), <color=#RRGGBB> or <color=#RRGGBBAA>...</color> a colour. Tag
// names are case-insensitive and nest. Anything else between < and > (an unknown tag, a bad
// value, a closing tag with nothing open to close) is ordinary text and shown as written; tags
// still open at the end apply to the rest of the text.
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Math.h"

namespace engine {

struct TextStyle {
    bool bold = false;
    bool italic = false;
    float size = 0;         // em size, canvas units
    bool hasColor = false;  // a colour tag is open
    Color color;            // its colour (alpha 1 for #RRGGBB)
    bool operator==(const TextStyle&) const = default;
};

struct TextRun {
    std::string text;  // UTF-8, tags removed
    TextStyle style;
    bool operator==(const TextRun&) const = default;
};

/// Splits `text` into runs (neighbours with the same style are merged; empty runs are dropped).
/// Without `richText`, the whole text is one run in the base style.
std::vector<TextRun> ParseRichText(std::string_view text, float baseSize, bool richText = true);

/// The next character of UTF-8 text at `i` (advanced past it); malformed bytes read as U+FFFD.
char32_t NextCodepoint(std::string_view text, std::size_t& i);

}  // namespace engine
