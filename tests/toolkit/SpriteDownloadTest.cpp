// Downloading an image as a sprite, from a loopback server.
#include <gtest/gtest.h>

#include <memory>

#include "platform/image/TestImages.h"
#include "toolkit/SpriteDownload.h"
#include "toolkit/support/HttpTestServer.h"

using DorvanTools::DownloadSpriteRoutine;
using toolkit_testing::HttpTestServer;
using toolkit_testing::RefusingPort;
using toolkit_testing::StepUntil;

namespace {

// The handler owns its bytes and type, because the server calls it long after the caller's
// arguments are gone. The body goes out under any status, which lets a route answer 404 with a
// real PNG.
HttpTestServer::Handler Bytes(int status, std::vector<std::uint8_t> bytes, std::string type) {
    return [status, bytes = std::move(bytes), type = std::move(type)](const httplib::Request&,
                                                                      httplib::Response& res) {
        res.status = status;
        res.set_content(reinterpret_cast<const char*>(bytes.data()), bytes.size(), type);
    };
}

class SpriteDownload : public ::testing::Test {
protected:
    // Every route is registered before Start, so a test can ask for any of them from its first
    // step.
    SpriteDownload() {
        const auto png = testing_support::EncodePng(3, 2, 4, testing_support::SampleRgba3x2());
        server.Get("/image.png", Bytes(200, png, "image/png"));
        // 5 × 4 pixels of 3 bytes make 60 bytes, all 128, a plain grey picture.
        std::vector<std::uint8_t> pixels(5 * 4 * 3, 128);
        server.Get("/image.jpg", Bytes(200, testing_support::EncodeJpeg(5, 4, 3, pixels), "image/jpeg"));
        server.Get("/not-found.png", Bytes(404, png, "image/png"));
        server.Get("/text", HttpTestServer::Text(200, "<html>not an image</html>"));
        server.Get("/empty", HttpTestServer::Text(204, ""));
        server.Get("/hanging", server.Held(Bytes(200, png, "image/png")));
        server.Start();
    }

    /// Starts a download on a fresh host component and counts the sprites handed back.
    engine::RoutineHandle Start(const std::string& url) {
        // Each call replaces host but resets neither calls nor sprite, so a test that loops over
        // downloads has to allow for what earlier rounds left there.
        host = &w.World().CreateObject("Host").AddComponent<testing_support::RecordingComponent>();
        return host->StartRoutine(DownloadSpriteRoutine(url, [this](std::shared_ptr<engine::Sprite> s) {
            ++calls;
            sprite = std::move(s);
        }));
    }

    // Declared before the world and so destroyed after it: the server is still there while the
    // engine shuts down.
    HttpTestServer server;
    testing_support::TestWorld w;
    engine::LogCapture log;
    // Owned by the world, so it must not be used once its object is destroyed.
    testing_support::RecordingComponent* host = nullptr;
    int calls = 0;
    std::shared_ptr<engine::Sprite> sprite;
};

}  // namespace

TEST_F(SpriteDownload, ImageBecomesASpriteOverTheWholeTextureWithACentredPivot) {
    struct Case {
        const char* path;
        int width, height;
    };
    for (Case c : {Case{"/image.png", 3, 2}, Case{"/image.jpg", 5, 4}}) {
        SCOPED_TRACE(c.path);
        // The sprite of the previous round is still held here. A count of exactly 1 after the
        // reset proves that the sprite checked below came from this round.
        calls = 0;
        engine::RoutineHandle handle = Start(server.Url(c.path));
        ASSERT_TRUE(StepUntil(w, [&] { return !handle.IsRunning(); }));
        ASSERT_EQ(calls, 1);
        ASSERT_NE(sprite, nullptr);
        ASSERT_TRUE(sprite->texture);
        EXPECT_EQ(sprite->texture->Width(), c.width);
        EXPECT_EQ(sprite->texture->Height(), c.height);
        EXPECT_EQ(sprite->rect.x, 0);
        EXPECT_EQ(sprite->rect.y, 0);
        EXPECT_EQ(sprite->rect.width, c.width);
        EXPECT_EQ(sprite->rect.height, c.height);
        EXPECT_EQ(sprite->pivot, engine::Vec2(0.5f, 0.5f));
        EXPECT_EQ(sprite->pixelsPerUnit, 100);
        // PNG keeps pixels exactly, while JPEG is lossy, so only the PNG can be compared byte for
        // byte.
        if (std::string(c.path) == "/image.png") {
            EXPECT_EQ(sprite->texture->Pixels(), testing_support::SampleRgba3x2());
        }
    }
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0);
}

TEST_F(SpriteDownload, SpriteAndTextureLiveAsLongAsTheCallerHoldsThem) {
    engine::RoutineHandle handle = Start(server.Url("/image.png"));
    ASSERT_TRUE(StepUntil(w, [&] { return !handle.IsRunning(); }));
    ASSERT_NE(sprite, nullptr);
    // These refs watch the objects without keeping them alive, and turn false when the objects are
    // gone.
    engine::Ref<engine::Sprite> spriteRef = sprite.get();
    engine::Ref<engine::Texture> textureRef = sprite->texture;
    w.World().Destroy(host->Owner());
    w.Step(2);
    EXPECT_TRUE(spriteRef);  // not tied to the routine's owner
    EXPECT_TRUE(textureRef);
    // This drops the last owner. If the finished routine or the texture's loader still held a
    // share, the refs would stay true.
    sprite.reset();
    EXPECT_FALSE(spriteRef);
    EXPECT_FALSE(textureRef);
}

TEST_F(SpriteDownload, FailedDownloadsAndNonImagesLogAnErrorAndDoNotCallBack) {
    RefusingPort refusing;
    struct Case {
        std::string url;
        const char* logged;
    };
    // The 204 case passes as a download and fails only as an image, with 0 bytes, whereas the 404,
    // the refused port and the file address fail as downloads.
    const Case cases[] = {
        {server.Url("/not-found.png"), "could not download"},  // an image body does not make a 404 a success
        {server.Url("/text"), "is not a PNG or JPEG image"},
        {server.Url("/empty"), "is not a PNG or JPEG image (0 bytes)"},
        {refusing.Url("/image.png"), "could not download"},
        {"file:///etc/hostname", "could not download"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Clearing here makes the count of one error hold for each address on its own.
        log.Clear();
        engine::RoutineHandle handle = Start(c.url);
        ASSERT_TRUE(StepUntil(w, [&] { return !handle.IsRunning(); }));
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 1);
        EXPECT_TRUE(log.Contains("DownloadSprite: "));
        EXPECT_TRUE(log.Contains(c.url));
        EXPECT_TRUE(log.Contains(c.logged));
    }
}

TEST_F(SpriteDownload, StoppingTheRoutineReleasesItsRequest) {
    auto& requests = w.engine.Module<engine::net::WebRequestModule>();
    engine::RoutineHandle handle = Start(server.Url("/hanging"));
    // The server holds its answer back, so after three steps the request is certain to be still
    // open.
    w.Step(3);
    EXPECT_EQ(requests.ActiveCount(), 1u);
    // The count must fall to 0 while the answer is still held, so only the stop can have ended the
    // request.
    host->StopRoutine(handle);
    w.Step(2);
    EXPECT_EQ(requests.ActiveCount(), 0u);
    // The late answer is let out now, and five more steps give it the chance to reach a callback
    // that must not run.
    server.Release();
    w.Step(5);
    EXPECT_EQ(calls, 0);
}

TEST_F(SpriteDownload, ACallbackThatThrowsEndsOnlyItsRoutine) {
    // Both routines share one host, so an exception that stopped the host's other routines would
    // show up as a missing call.
    host = &w.World().CreateObject("Host").AddComponent<testing_support::RecordingComponent>();
    engine::RoutineHandle throwing = host->StartRoutine(DownloadSpriteRoutine(
        server.Url("/image.png"), [](std::shared_ptr<engine::Sprite>) { throw std::runtime_error("boom"); }));
    engine::RoutineHandle fine = host->StartRoutine(DownloadSpriteRoutine(
        server.Url("/image.jpg"), [this](std::shared_ptr<engine::Sprite>) { ++calls; }));
    // The two downloads may finish in either order, so the wait covers both.
    ASSERT_TRUE(StepUntil(w, [&] { return !throwing.IsRunning() && !fine.IsRunning(); }));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(log.Contains("boom"));
}
