/*
 * Fonts are loaded from files and from memory, then asked for metrics, glyphs and pictures.
 * Loading either succeeds or gives null with an error, which goes to the log or, if the caller
 * passes one, into a string. Pictures are cut from one atlas that is filled on demand, so several
 * tests compare its glyph count, version and texture coordinates before and after a request. The
 * fixture captures the log, so errors and warnings can be counted.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/core/Log.h"
#include "platform/ui/Font.h"

using namespace engine;

namespace {

// Reads the whole shipped font into memory. A file that cannot be opened gives an empty vector,
// which the size check in the test catches.
std::vector<std::uint8_t> ShippedBytes() {
    std::ifstream in(Font::ShippedFontFolder() + "/DejaVuSans.ttf", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Fonts : public ::testing::Test {
protected:
    // The tests provoke errors on purpose, so captured lines are not echoed.
    Fonts() { log.SetEcho(false); }
    LogCapture log;
};

}  // namespace

TEST_F(Fonts, AMissingFileGivesNoFontAndAnErrorNamingIt) {
    EXPECT_EQ(Font::Load("/no/such/dir/Nope.ttf"), nullptr);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("/no/such/dir/Nope.ttf"));
}

TEST_F(Fonts, BytesThatAreNotASoundFontAreRefused) {
    const std::vector<std::uint8_t> real = ShippedBytes();
    // The cases below copy the first 20 and 5000 bytes and change byte 20, so the data must be
    // long enough.
    ASSERT_GT(real.size(), 10000u);
    std::vector<std::uint8_t> badOffset = real;
    // First table entry's offset (bytes 20..23) pointing far outside the file.
    badOffset[20] = 0x7F;

    // The text in what is passed as the font's name, and the error must contain it; it also labels
    // a failing case.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'}},
        {"header only", std::vector<std::uint8_t>(real.begin(), real.begin() + 20)},
        {"cut in the middle", std::vector<std::uint8_t>(real.begin(), real.begin() + 5000)},
        {"table outside the file", badOffset},
    };
    for (const Case& c : cases) {
        // Cleared for each case so that the count of exactly one error belongs to that case alone.
        log.Clear();
        EXPECT_EQ(Font::FromBytes(c.bytes, {}, c.what), nullptr) << c.what;
        EXPECT_EQ(log.CountLevel(LogLevel::Error), 1) << c.what;
        EXPECT_TRUE(log.Contains(c.what)) << c.what;
    }
    // A bad bold face spoils the font too, rather than leaving half of it.
    log.Clear();
    // The regular face is sound here, so the refusal is due to the three-byte bold face.
    EXPECT_EQ(Font::FromBytes(real, {1, 2, 3}), nullptr);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
    // A loader that reports errors itself gets the reason instead of a log line.
    log.Clear();
    std::string why;
    EXPECT_EQ(Font::FromBytes({1, 2, 3}, {}, "fonts/x.ttf", &why), nullptr);
    EXPECT_NE(why.find("fonts/x.ttf"), std::string::npos);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
}

TEST_F(Fonts, TheShippedFontHasBothFacesAndSensibleMetrics) {
    auto font = Font::LoadShipped();
    // Stops the test here on a failed load, since the lines below dereference the pointer.
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->HasBoldFace());
    const FontMetrics m = font->Metrics(100);
    EXPECT_GT(m.ascent, 70);
    // Descent is measured downwards from the baseline, hence negative.
    EXPECT_LT(m.descent, -15);
    EXPECT_NEAR(m.LineHeight(), 116.4f, 1.0f);
    // Metrics scale in proportion to the size: twice the line height at 50 equals that at 100.
    EXPECT_FLOAT_EQ(font->Metrics(50).LineHeight() * 2, m.LineHeight());
    EXPECT_TRUE(font->HasGlyph(U'A', false));
    EXPECT_TRUE(font->HasGlyph(0x20AC, true));  // €
    EXPECT_GT(font->Advance(U'm', 20, true), font->Advance(U'm', 20, false));
    EXPECT_FLOAT_EQ(font->Advance(U'm', 40, false), 2 * font->Advance(U'm', 20, false));
    // Negative kerning moves the pair closer together.
    EXPECT_LT(font->Kerning(U'A', U'V', 20, false), 0);
}

TEST_F(Fonts, AGlyphIsRasterisedIntoTheAtlasOnFirstUse) {
    auto font = Font::LoadShipped();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GlyphsInAtlas(), 0u);

    GlyphPicture a48, a24;
    ASSERT_TRUE(font->Picture(U'A', 48, false, a48));
    const Texture& atlas = font->Atlas();
    EXPECT_EQ(atlas.Width(), Font::kAtlasSize);
    const std::uint32_t version = atlas.Version();
    // The smaller size reuses the entry made for 48: the version and the glyph count stay the
    // same, the texture coordinates match, and only the quad is halved.
    ASSERT_TRUE(font->Picture(U'A', 24, false, a24));
    EXPECT_EQ(atlas.Version(), version);  // already there
    EXPECT_EQ(font->GlyphsInAtlas(), 1u);
    EXPECT_FLOAT_EQ(a24.x1 - a24.x0, (a48.x1 - a48.x0) / 2);
    EXPECT_EQ(a24.u0, a48.u0);
    EXPECT_GT(a48.y1, 30);  // a capital stands on the baseline
    EXPECT_NEAR(a48.y0, 0, 2);

    // Some of the glyph's pixels are covered (rows are stored top first).
    int covered = 0;
    // Texture v runs upwards while rows are stored from the top, so v is flipped and v1 gives the
    // first row. A glyph with v from 0.9 to 1 lies in the top tenth of the rows.
    for (int y = static_cast<int>((1 - a48.v1) * Font::kAtlasSize); y < (1 - a48.v0) * Font::kAtlasSize; ++y)
        for (int x = static_cast<int>(a48.u0 * Font::kAtlasSize); x < a48.u1 * Font::kAtlasSize; ++x)
            covered += atlas.GetPixel(x, y).a > 128;
    EXPECT_GT(covered, 100);

    GlyphPicture space, bold;
    // A space has nothing to draw, so it gives no picture although the font is fine.
    EXPECT_FALSE(font->Picture(U' ', 48, false, space));
    ASSERT_TRUE(font->Picture(U'A', 48, true, bold));
    // The bold face has its own entry in the atlas, beside the regular one.
    EXPECT_NE(bold.u0, a48.u0);
    EXPECT_GT(atlas.Version(), version);
}

TEST_F(Fonts, CharactersTheFaceLacksShareOneMissingGlyphBox) {
    auto font = Font::LoadShipped();
    ASSERT_NE(font, nullptr);
    GlyphPicture p1, p2;
    ASSERT_FALSE(font->HasGlyph(0x4E00, false));
    ASSERT_TRUE(font->Picture(0x4E00, 48, false, p1));
    ASSERT_TRUE(font->Picture(0x4E01, 48, false, p2));
    // Equal coordinates and a single atlas entry show that the second character reused the first
    // one's box.
    EXPECT_EQ(p1.u0, p2.u0);
    EXPECT_EQ(font->GlyphsInAtlas(), 1u);
}

TEST_F(Fonts, AFullAtlasWarnsOnceAndDrawsNoMoreNewCharacters) {
    auto font = Font::LoadShipped();
    ASSERT_NE(font, nullptr);
    int drawn = 0;
    bool filled = false;
    for (char32_t c = 0x21; c < 0x3000 && !filled; ++c) {
        // Characters the face lacks would share one box and not help to fill the atlas.
        if (!font->HasGlyph(c, false)) continue;
        GlyphPicture p;
        // A false result alone does not mean the atlas is full, since blank characters give false
        // too. The warning tells the two apart.
        if (font->Picture(c, 48, false, p))
            ++drawn;
        else if (log.CountLevel(LogLevel::Warning) > 0)
            filled = true;
    }
    ASSERT_TRUE(filled);
    EXPECT_GT(drawn, 300);
    GlyphPicture p;
    EXPECT_TRUE(font->Picture(U'!', 48, false, p));    // what is in the atlas stays drawable
    EXPECT_FALSE(font->Picture(0x2FFF, 48, true, p));  // nothing new is added
    // The refused request above added no second warning.
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
}
