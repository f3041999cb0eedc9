#pragma once
// PNG and JPEG bytes into a texture.
#include <cstdint>
#include <span>

namespace engine {

class Texture;

/// Images larger than this on either side are refused (they would take gigabytes as RGBA8).
inline constexpr int kMaxImageSide = 8192;

/// Decodes PNG or JPEG `bytes` into `texture` as RGBA8, top row first, resizing it to the image
/// (grey and RGB images get an opaque alpha). Returns false, logging nothing and leaving the
/// texture as it was, when the bytes are not such an image or it is larger than kMaxImageSide.
/// Main thread (textures are engine objects).
bool LoadImage(Texture& texture, std::span<const std::uint8_t> bytes);

}  // namespace engine
