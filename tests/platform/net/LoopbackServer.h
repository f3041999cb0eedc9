#pragma once
// The tests' HTTP server (support/HttpTestServer.h) with the fixed routes of the network tests,
// started.
//
//   /hello        200 "hello, loopback" (text/plain; charset=utf-8)
//   /utf8         200 UTF-8 text with non-ASCII characters (kUtf8Text)
//   /latin1       200 "caf\xE9 \x80" labelled ISO-8859-1 (read as windows-1252: "café €")
//   /sjis         200 text labelled Shift_JIS (a charset the engine does not decode)
//   /missing      404 "no such page"
//   /status/500   500 "server broke"
//   /empty        204, no body
//   /odd          299 "odd but fine"
//   /redirect     302 to /hello
//   /to-file      302 to file:///etc/hostname
//   /late         200 only once ReleaseLate() was called (or the server stops)
//   /random       200 RandomBytes() as application/octet-stream
//   /bad-gzip     200 claiming gzip encoding, with bytes that are not gzip
//   /big          200 with 1000 'x'
//   /image.png    200 a PNG of SampleRgba3x2()
//   /image.jpg    200 an 8 x 8 JPEG of one colour (kJpegColour)
#include <cstdint>
#include <string>
#include <vector>

#include "support/HttpTestServer.h"

namespace testing_support {

class LoopbackServer : public HttpTestServer {
public:
    LoopbackServer();

    /// Lets every waiting and later /late request answer.
    void ReleaseLate() { Release(); }

    static std::vector<std::uint8_t> RandomBytes();
    static const std::string kUtf8Text;
    static constexpr std::uint8_t kJpegColour[3] = {200, 40, 90};
};

}  // namespace testing_support
