// libFuzzer target: any bytes as a PNG or JPEG (headers claiming any size) decode or are
// refused, never a crash or an allocation beyond the side limit.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/core/Core.h"
#include "platform/image/ImageDecode.h"
#include "platform/image/Texture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static engine::Engine engine{engine::EngineConfig{}};  // textures are engine objects
    engine::Texture texture;
    if (engine::LoadImage(texture, std::span<const std::uint8_t>(data, size)) &&
        (texture.Width() > engine::kMaxImageSide || texture.Height() > engine::kMaxImageSide))
        __builtin_trap();
    return 0;
}
