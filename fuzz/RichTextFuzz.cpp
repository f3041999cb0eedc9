// libFuzzer target: any text through the rich-text parser, with and without tags.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/ui/RichText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)engine::ParseRichText(text, 36.0f, true);
    (void)engine::ParseRichText(text, 36.0f, false);
    return 0;
}
