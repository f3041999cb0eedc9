/*
 * Encodes raw pixels to PNG or JPEG bytes in memory, with the stb writer compiled privately into
 * this translation unit. Both encoders hand the writer a callback that appends its output to a
 * local vector, which they then return.
 */
#include "platform/image/TestImages.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace testing_support {
namespace {
// stb may call this several times for one image, so each chunk goes after the earlier ones.
void Append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

std::vector<std::uint8_t> EncodePng(int width, int height, int channels,
                                    const std::vector<std::uint8_t>& pixels) {
    std::vector<std::uint8_t> out;
    // The last argument is the row stride in bytes: rows are tightly packed, so a 3-pixel RGBA row
    // takes 12.
    stbi_write_png_to_func(&Append, &out, width, height, channels, pixels.data(), width * channels);
    return out;
}

std::vector<std::uint8_t> EncodeJpeg(int width, int height, int channels,
                                     const std::vector<std::uint8_t>& pixels, int quality) {
    std::vector<std::uint8_t> out;
    stbi_write_jpg_to_func(&Append, &out, width, height, channels, pixels.data(), quality);
    return out;
}

std::vector<std::uint8_t> SampleRgba3x2() {
    return {255, 0,  0,  255, 0,  255, 0,  255, 0,  0,  255, 255,   // top row
            10,  20, 30, 128, 40, 50,  60, 0,   70, 80, 90,  200};  // bottom row
}

}  // namespace testing_support
