#pragma once
// RGBA8 pixels to PNG files (screenshots, generated sprites).
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// Writes `rgba` (width × height × 4 bytes, top row first) as a PNG file. False, with the
/// reason in `error`, when the sizes do not match or the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error);

}  // namespace engine
