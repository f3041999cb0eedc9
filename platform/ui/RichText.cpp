/*
 * Splits marked-up text into runs of one style, and decodes UTF-8 one character at a time.
 * ParseRichText scans for tag candidates and hands each to a Parser, which keeps the open tags as
 * counters and stacks. An accepted tag flushes the text before it through Append in the style that
 * held until then; a refused one stays in the pending text.
 */
#include "platform/ui/RichText.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace engine {
namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    // Bytes above 0x7F can be negative as plain char, which std::tolower must not be given, hence
    // the cast.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One pair of matching quotes is stripped first. "#FF8000" gives 1, 128/255 and 0, with alpha left
// at 1 because only three pairs are read. `out` is written only on success.
bool ParseHexColor(std::string_view v, Color& out) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    // A length of 7 or 9 guarantees whole digit pairs, so the loop cannot read past the end.
    if (v.empty() || v.front() != '#' || (v.size() != 7 && v.size() != 9)) return false;
    float channels[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i * 2 + 1 < v.size(); ++i) {
        const int hi = HexDigit(v[1 + i * 2]);
        const int lo = HexDigit(v[2 + i * 2]);
        if (hi < 0 || lo < 0) return false;
        channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

// A percentage is resolved against `base`: "150%" with base 36 gives 54, while "40" gives 40
// whatever the base.
bool ParseSize(std::string_view v, float base, float& out) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    const bool percent = !v.empty() && v.back() == '%';
    if (percent) v.remove_suffix(1);
    if (v.empty()) return false;
    float n = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    // The whole value must be consumed, so "12px" is refused. from_chars also accepts "inf" and
    // "nan", which the finite check turns away.
    if (ec != std::errc() || end != v.data() + v.size() || !std::isfinite(n) || n <= 0) return false;
    out = percent ? base * n / 100.0f : n;
    return true;
}

class Parser {
public:
    Parser(float baseSize) { m_base.size = baseSize; }

    /// Applies the tag between < and > (without them); false when it is not one we know.
    bool Apply(std::string_view tag) {
        const bool closing = !tag.empty() && tag.front() == '/';
        if (closing) tag.remove_prefix(1);
        std::string_view name = tag, value;
        if (auto eq = tag.find('='); eq != std::string_view::npos) {
            name = tag.substr(0, eq);
            value = tag.substr(eq + 1);
        }
        const std::string n = Lower(name);
        if (closing) {
            if (!value.empty()) return false;
            // Closing tags match by kind, not by nesting order: after <b><i>, a </b> ends bold and
            // leaves italic open. The count test keeps a stray closing tag as text.
            if (n == "b" && m_bold > 0) return --m_bold, true;
            if (n == "i" && m_italic > 0) return --m_italic, true;
            if (n == "size" && !m_sizes.empty()) return m_sizes.pop_back(), true;
            if (n == "color" && !m_colors.empty()) return m_colors.pop_back(), true;
            return false;
        }
        // `tag` still holds any "=value" part, so the length test refuses <b=1>.
        if (n == "b" && tag.size() == 1) return ++m_bold, true;
        if (n == "i" && tag.size() == 1) return ++m_italic, true;
        if (n == "size" && !value.empty()) {
            float s = 0;
            // Percentages compound through the current size: 50% inside 50% of 36 gives 9. The
            // resolved number is stacked, so closing the tag just uncovers the outer size.
            if (!ParseSize(value, Current().size, s)) return false;
            m_sizes.push_back(s);
            return true;
        }
        if (n == "color" && !value.empty()) {
            Color c;
            if (!ParseHexColor(value, c)) return false;
            m_colors.push_back(c);
            return true;
        }
        return false;
    }

    TextStyle Current() const {
        TextStyle s = m_base;
        s.bold = m_bold > 0;
        s.italic = m_italic > 0;
        if (!m_sizes.empty()) s.size = m_sizes.back();
        if (!m_colors.empty()) {
            s.hasColor = true;
            s.color = m_colors.back();
        }
        return s;
    }

private:
    TextStyle m_base;
    int m_bold = 0;
    int m_italic = 0;
    std::vector<float> m_sizes;
    std::vector<Color> m_colors;
};

// Merging with the last run means tags without effect leave no seam: "a<b></b>b" ends as the
// single run "ab".
void Append(std::vector<TextRun>& runs, std::string_view text, const TextStyle& style) {
    if (text.empty()) return;
    if (!runs.empty() && runs.back().style == style) {
        runs.back().text.append(text);
        return;
    }
    runs.push_back({std::string(text), style});
}

}  // namespace

std::vector<TextRun> ParseRichText(std::string_view text, float baseSize, bool richText) {
    std::vector<TextRun> runs;
    Parser parser(baseSize);
    if (!richText) {
        Append(runs, text, parser.Current());
        return runs;
    }
    // Start of the text not yet appended; it moves only when a tag is accepted.
    std::size_t plainStart = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        const std::size_t close = text.find('>', i + 1);
        // A tag never spans another '<': "a < b <b>c" keeps the first '<' as text.
        const std::size_t nextOpen = text.find('<', i + 1);
        if (close == std::string_view::npos || (nextOpen != std::string_view::npos && nextOpen < close)) {
            ++i;
            continue;
        }
        // Taken before Apply, which changes the parser's state; the pending text belongs to the
        // old style.
        const TextStyle before = parser.Current();
        if (parser.Apply(text.substr(i + 1, close - i - 1))) {
            Append(runs, text.substr(plainStart, i - plainStart), before);
            plainStart = close + 1;
        }
        i = close + 1;
    }
    // Picks up the tail in the style of tags still open. If the text ended with a tag, the tail is
    // empty and Append drops it.
    Append(runs, text.substr(plainStart), parser.Current());
    return runs;
}

// Needs i < s.size(). Each call moves `i` forward by at least one byte, so a loop over the text
// ends even on malformed input.
char32_t NextCodepoint(std::string_view s, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int extra = 0;
    char32_t cp = 0;
    if ((b0 & 0xE0) == 0xC0)
        extra = 1, cp = b0 & 0x1F;
    else if ((b0 & 0xF0) == 0xE0)
        extra = 2, cp = b0 & 0x0F;
    else if ((b0 & 0xF8) == 0xF0)
        extra = 3, cp = b0 & 0x07;
    else {
        // A continuation byte without a lead, or a byte from 0xF8 up, is skipped alone.
        ++i;
        return 0xFFFD;
    }
    if (i + static_cast<std::size_t>(extra) >= s.size()) {  // cut off at the end
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char b = byte(i + static_cast<std::size_t>(k));
        if ((b & 0xC0) != 0x80) {
            // Only the lead byte is skipped, so a good character behind it survives: C3 41 reads
            // as U+FFFD, then 'A'.
            ++i;
            return 0xFFFD;
        }
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    // Smallest value that needs each number of extra bytes. C0 80 decodes to 0, below 0x80, so
    // this overlong form is refused; here the whole sequence is consumed for one U+FFFD.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    i += static_cast<std::size_t>(extra) + 1;
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    return cp;
}

}  // namespace engine
