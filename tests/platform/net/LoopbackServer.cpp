#include "platform/net/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <random>
#include <stdexcept>

#include "platform/image/TestImages.h"

namespace testing_support {

// The literal is split because a hex escape takes as many hex digits as follow: without the break,
// the "e" would become part of \x9F. The text mixes characters of one, two, three and four UTF-8
// bytes.
const std::string LoopbackServer::kUtf8Text =
    "gr\xC3\xB6\xC3\x9F"
    "e \xE2\x9C\x93 \xF0\x9F\x98\x80 end";

LoopbackServer::LoopbackServer() {
    // A client that gave up closes its socket; writing the late answer must not kill the test.
    std::signal(SIGPIPE, SIG_IGN);

    // Builds a handler that answers with fixed text. It captures bare pointers, which works
    // because the arguments are string literals and live as long as the program.
    auto text = [](const char* body, const char* type = "text/plain; charset=utf-8") {
        return [body, type](const httplib::Request&, httplib::Response& res) { res.set_content(body, type); };
    };
    m_server.Get("/hello", text("hello, loopback"));
    m_server.Get("/utf8", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(kUtf8Text, "text/plain; charset=UTF-8");
    });
    // The bytes E9 and 80 are not valid UTF-8 here, so the text depends on the declared charset
    // being honoured. That charset is quoted, a form a header parser must also accept.
    m_server.Get("/latin1", text("caf\xE9 \x80", "text/plain; charset=\"ISO-8859-1\""));
    m_server.Get("/sjis", text("abc", "text/plain; charset=Shift_JIS"));
    m_server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("no such page", "text/plain");
    });
    m_server.Get("/status/500", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("server broke", "text/plain");
    });
    m_server.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    m_server.Get("/odd", [](const httplib::Request&, httplib::Response& res) {
        res.status = 299;
        res.set_content("odd but fine", "text/plain");
    });
    m_server.Get("/redirect",
                 [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
    m_server.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("file:///etc/hostname");
    });
    m_server.Get("/late", [this](const httplib::Request&, httplib::Response& res) {
        // The wait gives up the mutex while it sleeps, so several late requests can be held at
        // once and ReleaseLate can still take the lock. A release that came earlier lets the
        // handler through at once.
        std::unique_lock lock(m_mutex);
        // Bounded only so that a broken test cannot hang the server's shutdown for ever.
        m_released.wait_for(lock, std::chrono::seconds(30), [this] { return m_isReleased; });
        res.set_content("too late", "text/plain");
    });
    m_server.Get("/random", [](const httplib::Request&, httplib::Response& res) {
        auto bytes = RandomBytes();
        res.set_content(reinterpret_cast<const char*>(bytes.data()), bytes.size(),
                        "application/octet-stream");
    });
    m_server.Get("/bad-gzip", [](const httplib::Request&, httplib::Response& res) {
        // The header promises gzip but the body is plain text, so decoding fails although the
        // transfer itself is complete.
        res.set_header("Content-Encoding", "gzip");
        res.set_content("this is not gzip at all", "application/octet-stream");
    });
    m_server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(1000, 'x'), "text/plain");
    });
    m_server.Get("/image.png", [](const httplib::Request&, httplib::Response& res) {
        auto png = EncodePng(3, 2, 4, SampleRgba3x2());
        res.set_content(reinterpret_cast<const char*>(png.data()), png.size(), "image/png");
    });
    m_server.Get("/image.jpg", [](const httplib::Request&, httplib::Response& res) {
        std::vector<std::uint8_t> pixels;
        // 64 pixels of three bytes fill the 8 by 8 image. A single flat colour comes through
        // JPEG's lossy compression almost unchanged, so a test can compare it within a small
        // tolerance.
        for (int i = 0; i < 64; ++i) pixels.insert(pixels.end(), kJpegColour, kJpegColour + 3);
        auto jpg = EncodeJpeg(8, 8, 3, pixels);
        res.set_content(reinterpret_cast<const char*>(jpg.data()), jpg.size(), "image/jpeg");
    });

    // Enough threads for every connection a test opens at once, and no idle keep-alive
    // connection holding one of them.
    m_server.new_task_queue = [] { return new httplib::ThreadPool(32); };
    // One request per connection: the server closes it after the answer, which frees the pool
    // thread.
    m_server.set_keep_alive_max_count(1);

    // Binding happens before the thread starts, so the port is known when the constructor returns,
    // and a failure throws while there is no thread to join.
    m_port = m_server.bind_to_any_port("127.0.0.1");
    if (m_port <= 0) throw std::runtime_error("loopback server: no port on 127.0.0.1");
    // The socket listens from here on; connections queue until the accept loop runs.
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    // stop() only stops a running accept loop, so wait for it before anything may stop it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!m_server.is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
}

LoopbackServer::~LoopbackServer() {
    // A held /late handler would otherwise keep the shutdown waiting for up to 30 seconds.
    ReleaseLate();
    m_server.stop();
    if (m_thread.joinable()) m_thread.join();
}

std::string LoopbackServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

// The release is permanent: requests for /late that come afterwards are answered at once.
void LoopbackServer::ReleaseLate() {
    {
        std::lock_guard lock(m_mutex);
        // Changing the flag under the mutex keeps a handler from missing the notification between
        // its check and its sleep.
        m_isReleased = true;
    }
    m_released.notify_all();
}

std::vector<std::uint8_t> LoopbackServer::RandomBytes() {
    // With a fixed seed this generator gives the same sequence on each run, so the body can be
    // reproduced; the cast keeps the low eight bits.
    std::mt19937 random(7);
    std::vector<std::uint8_t> bytes(4096);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    bytes[0] = 0xFF;  // never valid in UTF-8, whatever the generator gives
    return bytes;
}

namespace {
// Binds a loopback socket to a free port without listening. On success the caller owns the
// returned descriptor and *port is set; on failure the result is -1, nothing stays open and *port
// is unchanged.
int BoundSocket(bool ipv6, int* port) {
    int fd = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // The storage is large enough for either address family. Zeroing it leaves the port at 0,
    // which asks the kernel to choose one.
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (ipv6) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&storage);
        a->sin6_family = AF_INET6;
        a->sin6_addr = in6addr_loopback;
        length = sizeof *a;
    } else {
        auto* a = reinterpret_cast<sockaddr_in*>(&storage);
        a->sin_family = AF_INET;
        a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        length = sizeof *a;
    }
    if (::bind(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &length) != 0) {
        ::close(fd);
        return -1;
    }
    *port = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port
                       : reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
    return fd;
}
}  // namespace

// Without a call to listen, the kernel refuses connections while the bound socket keeps the port
// occupied.
RefusingPort::RefusingPort() {
    m_fd = BoundSocket(false, &m_port);
    if (m_fd < 0) throw std::runtime_error("refusing port: cannot bind 127.0.0.1");
}

RefusingPort::~RefusingPort() { ::close(m_fd); }

ListeningPort::ListeningPort(bool ipv6) {
    int port = 0;
    m_fd = BoundSocket(ipv6, &port);
    // Clients can connect because the kernel completes connections into the backlog, but nothing
    // here accepts them, so no answer comes. Unlike RefusingPort this does not throw: on a
    // failure, such as a machine without IPv6, m_port is simply not assigned.
    if (m_fd >= 0 && ::listen(m_fd, 16) == 0) m_port = port;
}

ListeningPort::~ListeningPort() {
    if (m_fd >= 0) ::close(m_fd);
}

}  // namespace testing_support
