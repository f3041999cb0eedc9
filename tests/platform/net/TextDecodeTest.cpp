// Body text by charset: strict decoding for WebResponse::text, lenient for BodyReader.
#include <gtest/gtest.h>

#include "platform/net/TextDecode.h"
#include "platform/net/WebResponse.h"

using namespace engine::net;
using namespace engine::net::detail;

namespace {
// Copies character by character. A plain literal converts to a view that ends at its first NUL, so
// a body with an embedded NUL needs a string_view with an explicit length.
std::vector<std::uint8_t> B(std::string_view s) { return {s.begin(), s.end()}; }
}  // namespace

TEST(TextCharset, ContentTypeParameterNamesTheCharset) {
    // A missing header or a missing charset parameter means UTF-8. Case, quotes and blanks around
    // the name do not matter, and other parameters are skipped.
    const std::pair<const char*, Charset> cases[] = {
        {"", Charset::Utf8},
        {"text/plain", Charset::Utf8},
        {"text/html; charset=utf-8", Charset::Utf8},
        {"text/html;charset=UTF8", Charset::Utf8},
        {"text/html; Charset = \"utf-8\" ", Charset::Utf8},
        {"text/html; boundary=x; charset=iso-8859-1", Charset::Windows1252},
        {"text/plain; charset=US-ASCII", Charset::Windows1252},
        {"text/plain; charset=windows-1252", Charset::Windows1252},
        {"text/plain; charset=shift_jis", Charset::Unsupported},
        {"text/plain; charset=utf-16", Charset::Unsupported},
        {"text/plain; format=flowed", Charset::Utf8},
    };
    for (const auto& [type, charset] : cases) EXPECT_EQ(CharsetOf(type), charset) << type;
}

TEST(TextStrict, InvalidUtf8IsRefused) {
    const char* invalid[] = {
        "\x80",              // lone continuation byte
        "\xC0\x80",          // overlong NUL
        "\xE0\x80\xAF",      // overlong '/'
        "\xED\xA0\x80",      // a surrogate
        "\xF4\x90\x80\x80",  // above U+10FFFF
        "\xF5\x80\x80\x80",  // no such lead byte
        "ok\xE2\x82",        // cut off at the end
        "\xFF",
    };
    // Strict decoding yields no value instead of a partial text: the valid "ok" before the cut-off
    // sequence is given up as well.
    for (const char* s : invalid) EXPECT_FALSE(DecodeText(B(s), Charset::Utf8).has_value()) << s;
    // Refused by the charset alone, even though these bytes are plain ASCII.
    EXPECT_FALSE(DecodeText(B("abc"), Charset::Unsupported).has_value());
}

TEST(TextStrict, ValidUtf8IsKeptAndAByteOrderMarkDropped) {
    EXPECT_EQ(DecodeText(B("\xEF\xBB\xBFhi \xE2\x82\xAC \xF0\x9F\x98\x80"), Charset::Utf8),
              "hi \xE2\x82\xAC \xF0\x9F\x98\x80");
    EXPECT_EQ(DecodeText(B(""), Charset::Utf8), "");
    // The explicit length 3 keeps the NUL and the 'b' behind it on both sides of the comparison.
    EXPECT_EQ(DecodeText(B(std::string_view("a\0b", 3)), Charset::Utf8), std::string("a\0b", 3));
}

TEST(TextStrict, Windows1252MapsEveryByte) {
    // 0xE9 becomes U+00E9 (C3 A9), 0x80 the euro sign U+20AC and 0x9F U+0178 (C5 B8). 0x81 has no
    // character in the code page and becomes the control U+0081 (C2 81) instead of failing.
    EXPECT_EQ(DecodeText(B("caf\xE9 \x80 \x9F \x81"), Charset::Windows1252),
              "caf\xC3\xA9 \xE2\x82\xAC \xC5\xB8 \xC2\x81");
}

TEST(TextLenient, EachBrokenSequenceReadsAsOneReplacementCharacter) {
    // E2 82 is a correct but unfinished start, so both bytes give one replacement. The literal is
    // split because 'b' would otherwise be read as another hex digit of \x82.
    EXPECT_EQ(DecodeUtf16(B("a\xE2\x82"
                            "b"),
                          Charset::Utf8),
              u"a\uFFFDb");
    EXPECT_EQ(DecodeUtf16(B("\xFF\xFE"), Charset::Utf8), u"\uFFFD\uFFFD");
    // A0 may not follow ED, so the lead byte fails alone and the two stray continuation bytes fail
    // one by one.
    EXPECT_EQ(DecodeUtf16(B("\xED\xA0\x80"), Charset::Utf8), u"\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(DecodeUtf16(B("x\xF0\x9F\x98\x80"), Charset::Utf8), u"x\U0001F600");
    EXPECT_EQ(DecodeUtf16(B("caf\xE9"), Charset::Unsupported), u"caf\uFFFD");  // read as UTF-8
    EXPECT_EQ(DecodeUtf16(B("caf\xE9"), Charset::Windows1252), u"caf\u00E9");
}

TEST(TextLenient, ToUtf8ReplacesUnpairedSurrogates) {
    EXPECT_EQ(ToUtf8(u"a\U0001F600b"),
              "a\xF0\x9F\x98\x80"
              "b");
    // Built from single units, since a literal cannot name a lone surrogate.
    EXPECT_EQ(ToUtf8(std::u16string{u'a', char16_t(0xD800), u'b'}),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(ToUtf8(std::u16string{char16_t(0xDC00)}), "\xEF\xBF\xBD");
}

TEST(TextLenient, BodyReaderReadsFewerAtTheEndAndNothingAfterIt) {
    BodyReader reader(u"abcde");
    EXPECT_EQ(reader.Read(0), u"");
    EXPECT_EQ(reader.Read(2), u"ab");
    // Asking for 80 with three units left returns just those three.
    EXPECT_EQ(reader.Read(80), u"cde");
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(reader.Read(80), u"");
    EXPECT_TRUE(BodyReader().AtEnd());
}
