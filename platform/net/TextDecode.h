#pragma once
// Internal: body text decoding by the charset of a Content-Type.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine::net::detail {

enum class Charset : std::uint8_t {
    Utf8,         // also when the Content-Type names none
    Windows1252,  // and the labels that browsers read as it: iso-8859-1, latin1, us-ascii, ...
    Unsupported,
};

/// The charset named by the `charset` parameter of a Content-Type value (case-insensitive).
Charset CharsetOf(std::string_view contentType, std::string* label = nullptr);

/// Strict: the bytes as UTF-8 text, or nothing when they are not valid in `charset`. A UTF-8
/// byte-order mark is dropped.
std::optional<std::string> DecodeText(std::span<const std::uint8_t> bytes, Charset charset);

/// Lenient: UTF-16 code units; what is not valid reads as U+FFFD, an unsupported charset is
/// read as UTF-8.
std::u16string DecodeUtf16(std::span<const std::uint8_t> bytes, Charset charset);

}  // namespace engine::net::detail
