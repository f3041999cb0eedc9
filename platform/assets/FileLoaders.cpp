// Loaders for the engine's assets that are not JSON: WAV clips, PNG/JPEG textures, TrueType fonts.
#include <filesystem>

#include "platform/assets/Assets.h"
#include "platform/audio/AudioClip.h"
#include "platform/image/ImageDecode.h"
#include "platform/image/Texture.h"
#include "platform/ui/Font.h"

namespace engine {
namespace {

std::unique_ptr<DataAsset> LoadClip(const std::vector<std::uint8_t>& bytes, const std::string& path,
                                    std::string& error) {
    WavLoadResult r = LoadWav(bytes, std::filesystem::path(path).stem().string());
    if (!r) {
        error = r.error;
        return nullptr;
    }
    return std::move(r.clip);
}

std::unique_ptr<DataAsset> LoadTexture(const std::vector<std::uint8_t>& bytes, const std::string&,
                                       std::string& error) {
    auto texture = std::make_unique<Texture>();
    if (!LoadImage(*texture, bytes)) {
        error = "not a PNG or JPEG image";
        return nullptr;
    }
    return texture;
}

std::unique_ptr<DataAsset> LoadFont(const std::vector<std::uint8_t>& bytes, const std::string& path,
                                    std::string& error) {
    // One file is one face; bold text of such a font uses the regular face.
    return Font::FromBytes(bytes, {}, path, &error);
}

const bool kRegistered = [] {
    AssetStore::RegisterFileLoader(".wav", LoadClip);
    AssetStore::RegisterFileLoader(".png", LoadTexture);
    AssetStore::RegisterFileLoader(".jpg", LoadTexture);
    AssetStore::RegisterFileLoader(".ttf", LoadFont);
    return true;
}();

}  // namespace
}  // namespace engine
