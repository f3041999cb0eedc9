/*
 * Checks an RGBA8 buffer against its stated size, has stb_image_write store it as a PNG, and turns
 * either kind of failure into a message for the caller.
 */
#include "platform/image/ImageEncode.h"

#include <cerrno>
#include <cstring>

// The one place stb_image_write's implementation is compiled.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#endif
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine {

bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error) {
    // The sign tests come first, since a negative side would wrap when cast to size_t; 2 x 3
    // pixels need exactly 24 bytes.
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        error = "image of " + std::to_string(width) + " x " + std::to_string(height) + " pixels has " +
                std::to_string(rgba.size()) + " bytes";
        return false;
    }
    // Cleared so that a stale error is not given as the reason; if it stays 0, the message holds
    // only the path.
    errno = 0;
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        error = "cannot write '" + path + "'" +
                (errno ? std::string(": ") + std::strerror(errno) : std::string());
        return false;
    }
    return true;
}

}  // namespace engine
