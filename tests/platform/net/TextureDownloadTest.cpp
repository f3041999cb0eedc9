// Downloading an image into a texture, and a sprite over it.
#include <gtest/gtest.h>

#include "platform/image/TestImages.h"
#include "platform/image/Texture.h"
#include "platform/net/LoopbackServer.h"
#include "platform/net/NetTestSupport.h"

using namespace engine;
using engine::net::RequestResult;
using testing_support::LoopbackServer;
using testing_support::StepUntil;
using testing_support::TestWorld;

namespace {

// Gives each test a server and a running engine of its own.
class TextureDownload : public ::testing::Test {
protected:
    // Steps frames until the request is done. A time-out is only an EXPECT, because ASSERT cannot
    // be used in a function that returns a value; the caller then gets the unfinished response and
    // its own result check fails. The response is returned by value, as the local request handle
    // ends here.
    net::WebResponse Download(const std::string& path) {
        net::WebRequest request = net::GetTexture(server.Url(path));
        EXPECT_TRUE(StepUntil(w, [&] { return request.IsDone(); })) << path;
        return request.Response();
    }

    // Declared before the world, so it is destroyed after it and is still there while the engine
    // shuts down.
    LoopbackServer server;
    TestWorld w;
};

}  // namespace

TEST_F(TextureDownload, PngBecomesATextureOfItsPixels) {
    net::WebResponse r = Download("/image.png");
    ASSERT_EQ(r.result, RequestResult::Success) << r.error;
    // Stops the test here, before the lines below dereference the pointer.
    ASSERT_NE(r.texture, nullptr);
    EXPECT_EQ(r.texture->Width(), 3);
    EXPECT_EQ(r.texture->Height(), 2);
    // PNG is lossless, so the pixels can be compared exactly; the JPEG test compares only the
    // size.
    EXPECT_EQ(r.texture->Pixels(), testing_support::SampleRgba3x2());
    EXPECT_TRUE(r.text.empty());  // a texture request does not decode text
}

TEST_F(TextureDownload, JpegBecomesATextureOfItsSize) {
    net::WebResponse r = Download("/image.jpg");
    ASSERT_EQ(r.result, RequestResult::Success) << r.error;
    ASSERT_NE(r.texture, nullptr);
    EXPECT_EQ(r.texture->Width(), 8);
    EXPECT_EQ(r.texture->Height(), 8);
}

TEST_F(TextureDownload, BytesThatAreNotAnImageAreADataProcessingError) {
    net::WebResponse r = Download("/random");
    EXPECT_EQ(r.result, RequestResult::DataProcessingError);
    EXPECT_EQ(r.statusCode, 200);
    EXPECT_EQ(r.texture, nullptr);
    // The body is kept although no image could be made of it.
    EXPECT_EQ(r.bytes, LoopbackServer::RandomBytes());
}

TEST_F(TextureDownload, ErrorStatusGivesNoTexture) {
    net::WebResponse r = Download("/missing");
    EXPECT_EQ(r.result, RequestResult::ProtocolError);
    EXPECT_EQ(r.texture, nullptr);
}

TEST_F(TextureDownload, SpriteOverTheWholeDownloadedTextureHasItsPixelSizeAndACentredPivot) {
    net::WebResponse r = Download("/image.png");
    ASSERT_NE(r.texture, nullptr);
    Texture& t = *r.texture;
    auto sprite =
        Sprite::Create(t, PixelRect{0, 0, static_cast<float>(t.Width()), static_cast<float>(t.Height())});
    // Compares addresses: the sprite refers to this very texture, not to a copy.
    EXPECT_EQ(sprite->texture.Get(), &t);
    EXPECT_EQ(sprite->rect.width, 3);
    EXPECT_EQ(sprite->rect.height, 2);
    // Neither the pivot nor the scale was passed to Create, so these are its defaults.
    EXPECT_EQ(sprite->pivot, (Vec2{0.5f, 0.5f}));
    EXPECT_EQ(sprite->pixelsPerUnit, 100.0f);
    // 3 pixels at 100 pixels per unit are 0.03 units, and 2 pixels are 0.02.
    EXPECT_FLOAT_EQ(sprite->WorldSize().x, 0.03f);
    EXPECT_FLOAT_EQ(sprite->WorldSize().y, 0.02f);
}
