#include "toolkit/SpriteDownload.h"

#include "platform/net/Net.h"

namespace DorvanTools {

namespace {
// A sprite refers to its texture weakly; the two travel together in one allocation.
struct DownloadedSprite {
    std::unique_ptr<engine::Texture> texture;
    std::unique_ptr<engine::Sprite> sprite;  // declared last: goes before its texture
};
}  // namespace

engine::Routine DownloadSpriteRoutine(std::string url, SpriteCallback sprite, int timeoutMs) {
    engine::net::RequestOptions options;
    options.decodeText = false;
    options.timeoutMs = timeoutMs;
    options.maxBodyBytes = kMaxSpriteBytes;
    // Held in this frame, so the request goes with the routine on every path out of it.
    engine::net::WebRequest request = engine::net::Get(url, options);
    const engine::net::WebResponse response = co_await request;
    // A failed request may still carry a body (an error page); it is no image to hand out.
    if (!response.IsSuccess()) {
        engine::log::Error("DownloadSprite: could not download '" + url +
                           "': " + engine::net::ToString(response.result) +
                           (response.error.empty() ? std::string() : ", " + response.error));
        co_return;
    }
    auto result = std::make_shared<DownloadedSprite>();
    // Starts at 2 x 2; decoding resizes it to the image.
    result->texture = std::make_unique<engine::Texture>(2, 2);
    if (!engine::LoadImage(*result->texture, response.bytes)) {
        engine::log::Error("DownloadSprite: '" + url + "' is not a PNG or JPEG image (" +
                           std::to_string(response.bytes.size()) + " bytes)");
        co_return;
    }
    engine::Texture& texture = *result->texture;
    result->sprite = engine::Sprite::Create(
        texture, {0, 0, static_cast<float>(texture.Width()), static_cast<float>(texture.Height())},
        {0.5f, 0.5f});
    engine::Sprite* created = result->sprite.get();
    if (sprite) sprite(std::shared_ptr<engine::Sprite>(std::move(result), created));
}

}  // namespace DorvanTools
