// Loaders for the engine's assets that are not JSON: WAV clips and PNG/JPEG textures.
#include <filesystem>

#include "platform/assets/Assets.h"
#include "platform/audio/AudioClip.h"
#include "platform/render/ImageDecode.h"
#include "platform/render/Texture.h"

namespace engine {
namespace {

std::unique_ptr<DataAsset> LoadClip(const std::vector<std::uint8_t>& bytes, const std::string& path, std::string& error) {
    WavLoadResult r = LoadWav(bytes, std::filesystem::path(path).stem().string());
    if (!r) {
        error = r.error;
        return nullptr;
    }
    return std::move(r.clip);
}

std::unique_ptr<DataAsset> LoadTexture(const std::vector<std::uint8_t>& bytes, const std::string&, std::string& error) {
    auto texture = std::make_unique<Texture>();
    if (!LoadImage(*texture, bytes)) {
        error = "not a PNG or JPEG image";
        return nullptr;
    }
    return texture;
}

const bool kRegistered = [] {
    AssetStore::RegisterFileLoader(".wav", LoadClip);
    AssetStore::RegisterFileLoader(".png", LoadTexture);
    AssetStore::RegisterFileLoader(".jpg", LoadTexture);
    return true;
}();

}  // namespace
}  // namespace engine
