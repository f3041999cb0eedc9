#pragma once
// What an HTTP GET brings back, for the awaitable request and the blocking one alike.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Texture;
}

namespace engine::net {

/// How a request ended.
enum class RequestResult : std::uint8_t {
    InProgress,           // not finished yet
    Success,              // final status 2xx (200..299 all count) and the body arrived whole
    ConnectionError,      // no complete answer: bad URL, name resolution, refused, time-out, reset,
                          // TLS failure, aborted, engine shut down
    ProtocolError,        // an answer whose final status is not 2xx (4xx, 5xx, an unfollowed 3xx),
                          // or too many redirects
    DataProcessingError,  // the answer arrived but its body could not be used: not text in its
                          // charset where text was asked, not an image for a texture request,
                          // larger than the body limit, or a broken content encoding (gzip, ...)
};

const char* ToString(RequestResult result);

struct RequestOptions {
    /// Limit for the whole transfer (connect and body), in milliseconds; 0 or less: none.
    int timeoutMs = 0;
    /// Decode the body as text into WebResponse::text; a body that is not text in its charset
    /// is then a DataProcessingError. Off: `text` stays empty and the bytes are not examined.
    bool decodeText = true;
    /// The body stops at this many bytes; a longer body is a DataProcessingError whose
    /// `bytes` hold the first `maxBodyBytes`.
    std::size_t maxBodyBytes = std::size_t{64} << 20;
};

/// Reads the decoded text of a body in pieces, as UTF-16 code units ("characters"). Decoding
/// is lenient here: bytes that are not valid in the body's charset read as U+FFFD.
class BodyReader {
public:
    BodyReader() = default;
    explicit BodyReader(std::u16string text) : m_text(std::move(text)) {}

    /// Up to `count` characters from the current position (fewer at the end, none after it).
    std::u16string Read(std::size_t count);
    bool AtEnd() const { return m_position >= m_text.size(); }

private:
    std::u16string m_text;
    std::size_t m_position = 0;
};

struct WebResponse {
    RequestResult result = RequestResult::InProgress;
    /// The final HTTP status (after redirects); 0 when no status line arrived.
    int statusCode = 0;
    /// What went wrong, for logs; empty on success.
    std::string error;
    /// The Content-Type header of the answer, as sent; empty when there was none.
    std::string contentType;
    /// The body as it arrived (after content decoding); also kept for error statuses.
    std::vector<std::uint8_t> bytes;
    /// The body as UTF-8 text, when text was asked for and the body is text in its charset
    /// (UTF-8 unless the Content-Type names windows-1252 or one of its aliases).
    std::string text;
    /// Texture requests only: the decoded image, on success.
    std::shared_ptr<Texture> texture;

    bool IsSuccess() const { return result == RequestResult::Success; }
    bool IsDone() const { return result != RequestResult::InProgress; }
    /// A reader at the start of the body's text (lenient decoding, see BodyReader).
    BodyReader Body() const;
};

/// UTF-16 code units to UTF-8; unpaired surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view text);

}  // namespace engine::net
