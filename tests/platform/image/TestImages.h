#pragma once
// Small encoded images made in memory for decoding tests.
#include <cstdint>
#include <vector>

namespace testing_support {

/// PNG of `width` x `height` pixels with `channels` (1 grey, 3 RGB, 4 RGBA) bytes each, top row first.
std::vector<std::uint8_t> EncodePng(int width, int height, int channels,
                                    const std::vector<std::uint8_t>& pixels);
/// JPEG of the same layout (1 or 3 channels), at the given quality (1..100).
std::vector<std::uint8_t> EncodeJpeg(int width, int height, int channels,
                                     const std::vector<std::uint8_t>& pixels, int quality = 95);
/// A 3 x 2 RGBA image with six distinct, partly transparent colours.
std::vector<std::uint8_t> SampleRgba3x2();

}  // namespace testing_support
