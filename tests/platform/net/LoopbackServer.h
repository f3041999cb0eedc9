#pragma once
// An HTTP server on 127.0.0.1 (a free port) for the network tests, on its own threads.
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
#include <httplib.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int Port() const { return m_port; }
    /// "http://127.0.0.1:<port><path>"
    std::string Url(const std::string& path) const;
    /// Lets every waiting and later /late request answer.
    void ReleaseLate();

    static std::vector<std::uint8_t> RandomBytes();
    static const std::string kUtf8Text;
    static constexpr std::uint8_t kJpegColour[3] = {200, 40, 90};

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = -1;
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_isReleased = false;
};

/// A TCP port on 127.0.0.1 that refuses connections: bound, never listening, for its lifetime.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    int Port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

/// A TCP port on 127.0.0.1 (or ::1) that accepts connections into its backlog, for its lifetime.
class ListeningPort {
public:
    explicit ListeningPort(bool ipv6 = false);
    ~ListeningPort();
    ListeningPort(const ListeningPort&) = delete;
    ListeningPort& operator=(const ListeningPort&) = delete;
    bool IsOpen() const { return m_port != 0; }
    int Port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

}  // namespace testing_support
