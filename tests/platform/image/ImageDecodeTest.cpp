// PNG and JPEG bytes into textures; anything else leaves the texture as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/image/ImageDecode.h"
#include "platform/image/TestImages.h"
#include "platform/image/Texture.h"

using namespace engine;
using namespace testing_support;

namespace {

/// A 2 x 2 texture with known pixels, to see that a failed decode does not touch it.
std::unique_ptr<Texture> Marked() {
    auto t = std::make_unique<Texture>(2, 2);
    // Two opposite corners get different values in every channel, so a swap of pixels or channels
    // would show as well.
    t->SetPixel(0, 0, Color32{1, 2, 3, 4});
    t->SetPixel(1, 1, Color32{5, 6, 7, 8});
    return t;
}

// The caller must read version after Marked has set the pixels and before the decode, since it is
// compared for equality here.
void ExpectUnchanged(const Texture& t, std::uint32_t version) {
    EXPECT_EQ(t.Width(), 2);
    EXPECT_EQ(t.Height(), 2);
    EXPECT_EQ(t.GetPixel(0, 0), (Color32{1, 2, 3, 4}));
    EXPECT_EQ(t.GetPixel(1, 1), (Color32{5, 6, 7, 8}));
    EXPECT_EQ(t.Version(), version);
}

// A PNG signature and header chunk announcing `width` x `height` RGBA pixels, and no data.
std::vector<std::uint8_t> PngHeaderOnly(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A,
                                   0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    // PNG stores numbers with the highest byte first, so the shifts run 24, 16, 8, 0 and a width
    // of 4 becomes 0, 0, 0, 4.
    for (std::uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
    b.insert(b.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});  // depth 8, RGBA, no interlace, CRC
    return b;
}

}  // namespace

TEST(ImageDecode, PngGivesItsPixelsTopRowFirst) {
    auto marked = Marked();
    Texture& t = *marked;
    // The texture starts as 2 x 2, so a successful decode must replace its size as well as its
    // pixels.
    ASSERT_TRUE(LoadImage(t, EncodePng(3, 2, 4, SampleRgba3x2())));
    EXPECT_EQ(t.Width(), 3);
    EXPECT_EQ(t.Height(), 2);
    EXPECT_EQ(t.Pixels(), SampleRgba3x2());
}

TEST(ImageDecode, GreyAndRgbPngGetAnOpaqueAlpha) {
    Texture grey;
    ASSERT_TRUE(LoadImage(grey, EncodePng(2, 1, 1, {0, 200})));
    // The single grey value is spread over red, green and blue, and the absent alpha becomes 255.
    EXPECT_EQ(grey.GetPixel(1, 0), (Color32{200, 200, 200, 255}));
    Texture rgb;
    ASSERT_TRUE(LoadImage(rgb, EncodePng(1, 1, 3, {10, 20, 30})));
    EXPECT_EQ(rgb.GetPixel(0, 0), (Color32{10, 20, 30, 255}));
}

TEST(ImageDecode, JpegGivesItsSizeAndNearlyItsColour) {
    std::vector<std::uint8_t> pixels;
    // One colour fills the whole picture, so JPEG has no edges to blur and the result stays close
    // to the input.
    for (int i = 0; i < 16 * 8; ++i) pixels.insert(pixels.end(), {200, 40, 90});
    auto marked = Marked();
    Texture& t = *marked;
    ASSERT_TRUE(LoadImage(t, EncodeJpeg(16, 8, 3, pixels)));
    EXPECT_EQ(t.Width(), 16);
    EXPECT_EQ(t.Height(), 8);
    Color32 c = t.GetPixel(5, 5);
    // JPEG is lossy, so the colours may be off by up to 8. Alpha is compared exactly because JPEG
    // stores none and the decoder fills it in.
    EXPECT_NEAR(c.r, 200, 8);
    EXPECT_NEAR(c.g, 40, 8);
    EXPECT_NEAR(c.b, 90, 8);
    EXPECT_EQ(c.a, 255);
}

TEST(ImageDecode, BytesThatAreNotAnImageLeaveTheTextureAsItWas) {
    std::vector<std::uint8_t> png = EncodePng(3, 2, 4, SampleRgba3x2());
    // One grey channel of 8 x 8 pixels takes 64 bytes, all of the value 128.
    std::vector<std::uint8_t> jpeg = EncodeJpeg(8, 8, 1, std::vector<std::uint8_t>(64, 128));
    std::vector<std::uint8_t> noise(1000);
    // A fixed seed gives the same noise on each run with the same C library, so a failure can be
    // repeated.
    std::srand(3);
    for (auto& b : noise) b = static_cast<std::uint8_t>(std::rand());
    // The cut files start with the bytes of a valid image, so a look at the signature alone does
    // not reject them; the decode has to fail further on and still leave the texture alone.
    const std::pair<const char*, std::vector<std::uint8_t>> cases[] = {
        {"empty", {}},
        {"text", {'<', 'h', 't', 'm', 'l', '>'}},
        {"noise", noise},
        {"png signature only", {png.begin(), png.begin() + 8}},
        {"png cut in half", {png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2)}},
        {"jpeg cut to its header", {jpeg.begin(), jpeg.begin() + 20}},
        {"png header without data", PngHeaderOnly(4, 4)},
        {"png of zero width", PngHeaderOnly(0, 4)},
    };
    for (const auto& [name, bytes] : cases) {
        // Adds the case name to any failure reported inside this round of the loop.
        SCOPED_TRACE(name);
        // Each case gets a fresh texture, so a change made by one cannot show up in the next.
        auto marked = Marked();
        Texture& t = *marked;
        const std::uint32_t version = t.Version();
        EXPECT_FALSE(LoadImage(t, bytes));
        ExpectUnchanged(t, version);
    }
}

TEST(ImageDecode, ImageLargerThanTheLimitIsRefusedFromItsHeader) {
    auto marked = Marked();
    Texture& t = *marked;
    const std::uint32_t version = t.Version();
    // One side is a single pixel over the limit while the other is 1, so the limit applies to each
    // side and not to the area.
    EXPECT_FALSE(LoadImage(t, PngHeaderOnly(kMaxImageSide + 1, 1)));
    // At four bytes per pixel this would need 60000 x 60000 x 4 = 14.4 billion bytes, so the
    // refusal has to come before a buffer of that size is requested.
    EXPECT_FALSE(LoadImage(t, PngHeaderOnly(60000, 60000)));
    ExpectUnchanged(t, version);
}
