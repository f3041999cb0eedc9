// libFuzzer target: a response's bytes decoded by every charset, and any text as a Content-Type.
// Strict decoding that succeeds must give valid UTF-8 (checked by decoding it again).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/net/TextDecode.h"

using namespace engine::net::detail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    std::string label;
    (void)CharsetOf(std::string_view(reinterpret_cast<const char*>(data), size), &label);
    for (Charset c : {Charset::Utf8, Charset::Windows1252, Charset::Unsupported}) {
        if (auto text = DecodeText(bytes, c)) {
            auto again = DecodeText(std::span<const std::uint8_t>(
                                        reinterpret_cast<const std::uint8_t*>(text->data()), text->size()),
                                    Charset::Utf8);
            if (!again) __builtin_trap();
        }
        (void)DecodeUtf16(bytes, c);
    }
    return 0;
}
