#include "platform/image/ImageDecode.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/image/Texture.h"

// The decoder is compiled here, with internal linkage, so that it can never clash with another
// copy of the same library elsewhere in a program.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 8192
#include <stb/stb_image.h>

static_assert(STBI_MAX_DIMENSIONS == engine::kMaxImageSide);

namespace engine {
namespace {

/// False when a PNG declares a chunk longer than what is left of the bytes. The decoder sizes
/// its buffer by the declared length before reading, so a few bytes could otherwise ask for 2 GB.
bool PngChunksFit(std::span<const std::uint8_t> bytes) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < 8 || !std::equal(kSignature, kSignature + 8, bytes.begin())) return true;  // not a PNG
    std::size_t at = 8;
    while (bytes.size() - at >= 8) {
        const std::uint64_t length = (std::uint64_t{bytes[at]} << 24) | (std::uint64_t{bytes[at + 1]} << 16) |
                                     (std::uint64_t{bytes[at + 2]} << 8) | bytes[at + 3];
        if (length + 12 > bytes.size() - at) return false;  // header, data and CRC
        at += static_cast<std::size_t>(length) + 12;
    }
    return true;
}

}  // namespace

bool LoadImage(Texture& texture, std::span<const std::uint8_t> bytes) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return false;
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    // Read the header first: a small file may announce a huge image.
    if (!stbi_info_from_memory(data, length, &width, &height, &channels)) return false;
    if (!PngChunksFit(bytes)) return false;
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) return false;
    stbi_uc* pixels = stbi_load_from_memory(data, length, &width, &height, &channels, 4);
    if (!pixels) return false;
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    std::vector<std::uint8_t> rgba(pixels, pixels + size);
    stbi_image_free(pixels);
    texture.SetPixels(width, height, std::move(rgba));
    return true;
}

}  // namespace engine
