/*
 * Turns response bytes into text and converts between UTF-8 and UTF-16. CharsetOf picks a charset
 * from the Content-Type; the bytes then take either the strict path, DecodeText, which rejects the
 * whole body at the first broken sequence, or the lenient one, DecodeUtf16, which substitutes
 * U+FFFD and goes on. Both read UTF-8 through NextUtf8. WebResponse::Body uses the lenient path,
 * so it can give text for a body that the strict path refused.
 */
#include "platform/net/TextDecode.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/net/WebResponse.h"

namespace engine::net {
namespace detail {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// 0x80..0x9F of windows-1252; the rest of the code page is Latin-1. The five holes map to the
// C1 controls of the same value, as browsers read them.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Byte 0x80 gives U+20AC through the table, while 0xE9 lies outside it and keeps its value,
// U+00E9.
char32_t FromCp1252(std::uint8_t b) {
    if (b >= 0x80 && b <= 0x9F) return kCp1252High[b - 0x80];
    return b;
}

// When `valid` is false, `value` is U+FFFD. `length` is at least 1 either way, so loops that add
// it always advance.
struct CodePoint {
    char32_t value;
    std::size_t length;  // bytes consumed
    bool valid;
};

// One code point of UTF-8 at `i`. An invalid sequence consumes its maximal valid prefix (at
// least one byte), so that each broken sequence reads as one replacement character.
CodePoint NextUtf8(std::span<const std::uint8_t> bytes, std::size_t i) {
    // The caller guarantees i < bytes.size(); only the following bytes are bounds-checked here.
    const std::uint8_t b0 = bytes[i];
    if (b0 < 0x80) return {b0, 1, true};
    int need = 0;
    char32_t cp = 0;
    // Allowed range of the next byte. The lead byte may narrow it for the second byte only; the
    // loop then resets it to the full continuation range.
    std::uint8_t lo = 0x80, hi = 0xBF;
    // Starts at 0xC2 because 0xC0 and 0xC1 could only encode values that fit in one byte.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;  // overlong
        if (b0 == 0xED) hi = 0x9F;  // surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;  // overlong
        if (b0 == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
        // A continuation byte without a lead, or a byte that can never start a sequence.
        return {kReplacement, 1, false};
    }
    std::size_t length = 1;
    for (int k = 0; k < need; ++k) {
        if (i + length >= bytes.size()) return {kReplacement, length, false};
        const std::uint8_t b = bytes[i + length];
        // The offending byte is not consumed, as it may start the next character: in E2 82 41 the
        // first two bytes form one broken sequence, then 41 reads as 'A'.
        if (b < lo || b > hi) return {kReplacement, length, false};
        lo = 0x80;
        hi = 0xBF;
        // Each continuation byte adds six bits. For E2 82 AC, cp goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
        ++length;
    }
    return {cp, length, true};
}

// Does not check `cp`: callers must pass a value up to U+10FFFF that is not a surrogate.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Values from 0x10000 up need a surrogate pair. U+1F600 leaves 0xF600 after the subtraction; its
// top ten bits give 0xD83D, its low ten 0xDE00.
void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

std::size_t SkipBom(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

// Walks the parameters after the first semicolon and stops at the first one named charset.
// `text/html; Charset="UTF-8"` yields the label utf-8, with quotes and case removed.
Charset CharsetOf(std::string_view contentType, std::string* label) {
    std::string name;
    std::size_t semicolon = contentType.find(';');
    while (semicolon != std::string_view::npos) {
        std::string_view rest = contentType.substr(semicolon + 1);
        std::size_t next = rest.find(';');
        std::string_view param = Trim(rest.substr(0, next));
        std::size_t eq = param.find('=');
        if (eq != std::string_view::npos && Lower(Trim(param.substr(0, eq))) == "charset") {
            std::string_view value = Trim(param.substr(eq + 1));
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            name = Lower(Trim(value));
            break;
        }
        // `next` counts from the start of `rest`, one past the current semicolon, hence the + 1 to
        // get back to a position in contentType.
        semicolon = next == std::string_view::npos ? next : semicolon + 1 + next;
    }
    // Set before the lookup so that the caller can name an unsupported charset in its error; empty
    // when none was given.
    if (label) *label = name;
    if (name.empty()) return Charset::Utf8;
    static constexpr std::string_view kUtf8[] = {"utf-8",         "utf8",          "unicode-1-1-utf-8",
                                                 "unicode11utf8", "unicode20utf8", "x-unicode20utf8"};
    static constexpr std::string_view kCp1252[] = {
        "windows-1252", "x-cp1252",      "cp1252",          "iso-8859-1",  "iso8859-1",
        "iso88591",     "iso_8859-1",    "iso_8859-1:1987", "iso-ir-100",  "latin1",
        "l1",           "cp819",         "ibm819",          "csisolatin1", "us-ascii",
        "ascii",        "ansi_x3.4-1968"};
    if (std::find(std::begin(kUtf8), std::end(kUtf8), name) != std::end(kUtf8)) return Charset::Utf8;
    if (std::find(std::begin(kCp1252), std::end(kCp1252), name) != std::end(kCp1252))
        return Charset::Windows1252;
    return Charset::Unsupported;
}

std::optional<std::string> DecodeText(std::span<const std::uint8_t> bytes, Charset charset) {
    std::string out;
    switch (charset) {
        case Charset::Unsupported: return std::nullopt;
        case Charset::Windows1252:
            // Only a lower bound: bytes from 0x80 up grow to two or three bytes.
            out.reserve(bytes.size());
            for (std::uint8_t b : bytes) AppendUtf8(out, FromCp1252(b));
            return out;
        case Charset::Utf8: break;
    }
    // The loop only validates. Valid UTF-8 needs no conversion, so the bytes are then copied in
    // one block, without the byte-order mark.
    const std::size_t start = SkipBom(bytes);
    for (std::size_t i = start; i < bytes.size();) {
        CodePoint cp = NextUtf8(bytes, i);
        if (!cp.valid) return std::nullopt;
        i += cp.length;
    }
    out.assign(reinterpret_cast<const char*>(bytes.data()) + start, bytes.size() - start);
    return out;
}

std::u16string DecodeUtf16(std::span<const std::uint8_t> bytes, Charset charset) {
    std::u16string out;
    // Enough for every case: each sequence yields at most as many units as it has bytes, four
    // bytes giving two units.
    out.reserve(bytes.size());
    if (charset == Charset::Windows1252) {
        for (std::uint8_t b : bytes) AppendUtf16(out, FromCp1252(b));
        return out;
    }
    for (std::size_t i = SkipBom(bytes); i < bytes.size();) {
        CodePoint cp = NextUtf8(bytes, i);
        AppendUtf16(out, cp.value);
        i += cp.length;
    }
    return out;
}

}  // namespace detail

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        // Joins a high surrogate with the low one after it: D83D DE00 gives 0x10000 + 0xF400 +
        // 0x200 = U+1F600. The bounds test comes first, so a high surrogate at the end is not read
        // past.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // A surrogate without its partner has no UTF-8 form.
            cp = detail::kReplacement;
        }
        detail::AppendUtf8(out, cp);
    }
    return out;
}

// `count` is in UTF-16 units, so a character above U+FFFF counts as two. At the end of the text
// the result is empty, and a larger count returns just what is left.
std::u16string BodyReader::Read(std::size_t count) {
    if (m_position >= m_text.size()) return {};
    std::size_t n = std::min(count, m_text.size() - m_position);
    std::u16string out = m_text.substr(m_position, n);
    m_position += n;
    return out;
}

// Decodes `bytes` anew on each call, independent of `text` and of the decodeText option.
BodyReader WebResponse::Body() const {
    return BodyReader(detail::DecodeUtf16(bytes, detail::CharsetOf(contentType)));
}

const char* ToString(RequestResult result) {
    switch (result) {
        case RequestResult::InProgress: return "in progress";
        case RequestResult::Success: return "success";
        case RequestResult::ConnectionError: return "connection error";
        case RequestResult::ProtocolError: return "protocol error";
        case RequestResult::DataProcessingError: return "data-processing error";
    }
    return "?";
}

}  // namespace engine::net
