/*
 * Serves deliberately broken HTTP answers over raw sockets, one scripted behaviour per request
 * path. The constructor binds a loopback port and starts an accept thread, which records each
 * connection's descriptor and starts a thread that reads the request and plays the script. A mutex
 * guards the descriptor list and the path override, and a pipe wakes the waiting threads at
 * shutdown. The destructor relies on a strict order: stop accepting, shut the sockets down, join
 * the connection threads, then close the descriptors.
 */
#include "platform/net/HostileServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace testing_support {
namespace {

// send may take just part of the bytes, so the loop goes on from where it stopped. MSG_NOSIGNAL
// turns a client that left into a false result instead of a SIGPIPE, and that result ends the
// endless and trickling bodies.
bool SendAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

/// The request's path, read up to the end of its headers ("" when the client went away).
std::string ReadPath(int fd) {
    std::string head;
    char buffer[1024];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16384) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return {};
        head.append(buffer, static_cast<std::size_t>(n));
    }
    // The path stands between the first two spaces: "GET /stall HTTP/1.1" gives "/stall". A
    // missing space carries npos through to an empty result.
    const std::size_t start = head.find(' ');
    const std::size_t end = start == std::string::npos ? start : head.find(' ', start + 1);
    return end == std::string::npos ? std::string() : head.substr(start + 1, end - start - 1);
}

std::string Headers(const char* status, const std::string& extra) {
    return std::string("HTTP/1.1 ") + status + "\r\n" + extra + "Connection: close\r\n\r\n";
}

}  // namespace

// An early return leaves the port at 0 and no accept thread running; the destructor copes with
// such a half-built server.
HostileServer::HostileServer() {
    if (::pipe(m_wake) != 0) return;
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The address still has port 0, so the kernel picks a free one and getsockname reads it back.
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(m_listen, 16) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return;
    m_port = ntohs(addr.sin_port);
    m_acceptor = std::thread([this] { AcceptLoop(); });
}

HostileServer::~HostileServer() {
    // The flag is set before the byte is written, so a thread woken by the pipe already sees that
    // it must stop.
    m_stopping = true;
    if (m_wake[1] >= 0) (void)!::write(m_wake[1], "x", 1);
    // With the accept thread gone, no connection thread is added any more, so the list can be
    // walked below without the lock.
    if (m_acceptor.joinable()) m_acceptor.join();
    {
        std::lock_guard lock(m_mutex);
        // This ends blocking reads and writes while the descriptor numbers stay reserved. The lock
        // is released before the joins because Serve takes the same mutex and would otherwise
        // deadlock with them.
        for (int fd : m_fds) ::shutdown(fd, SHUT_RDWR);
    }
    for (std::thread& t : m_connections) t.join();
    for (int fd : m_fds) ::close(fd);
    for (int fd : {m_listen, m_wake[0], m_wake[1]})
        if (fd >= 0) ::close(fd);
}

std::string HostileServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

bool HostileServer::Pause(int ms) {
    // The wake byte is never read, so the pipe stays readable and wakes each waiting thread, not
    // just the first. The answer comes from the flag, not from poll's result.
    pollfd p{m_wake[0], POLLIN, 0};
    ::poll(&p, 1, ms);
    return !m_stopping;
}

void HostileServer::AcceptLoop() {
    while (!m_stopping) {
        pollfd p[2] = {{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(p, 2, -1) <= 0 || (p[1].revents & POLLIN)) continue;
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // The lock covers both insertions, so a connection thread that needs the mutex waits until
        // its descriptor is on record.
        std::lock_guard lock(m_mutex);
        m_fds.push_back(fd);
        m_connections.emplace_back([this, fd] { Serve(fd); });
    }
}

void HostileServer::Serve(int fd) {
    std::string path = ReadPath(fd);
    {
        std::lock_guard lock(m_mutex);
        if (!m_everyPath.empty() && !path.empty()) path = m_everyPath;
    }
    if (path == "/silent") {
        while (Pause(1000)) {
        }
    } else if (path == "/stall") {
        SendAll(fd, Headers("200 OK", "Content-Length: 100\r\n"));
        while (Pause(1000)) {
        }
    } else if (path == "/trickle") {
        // At 200 ms a byte the full body would take 200 seconds. Data keeps arriving, so a
        // time-out that looks just for silence would not end this request.
        SendAll(fd, Headers("200 OK", "Content-Length: 1000\r\n"));
        for (int i = 0; i < 1000 && Pause(200) && SendAll(fd, "x"); ++i) {
        }
    } else if (path == "/reset") {
        SendAll(fd, Headers("200 OK", "Content-Length: 1000\r\n") + std::string(500, 'x'));
        linger hard{1, 0};  // closing with a zero linger sends a reset instead of a clean end
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        ::shutdown(fd, SHUT_RD);
    } else if (path == "/huge-length") {
        // 2147483648 is one more than the largest signed 32-bit int.
        SendAll(fd, Headers("200 OK", "Content-Length: 2147483648\r\n"));
        while (Pause(1000)) {
        }
    } else if (path == "/endless") {
        SendAll(fd, Headers("200 OK", "Transfer-Encoding: chunked\r\n"));
        // Chunk sizes are hexadecimal: 1000 is 4096 bytes.
        const std::string chunk = "1000\r\n" + std::string(4096, 'x') + "\r\n";
        while (!m_stopping && SendAll(fd, chunk)) {
        }
    } else if (path == "/bad-chunks") {
        SendAll(fd, Headers("200 OK", "Transfer-Encoding: chunked\r\n") + "zz\r\nhello\r\n0\r\n\r\n");
    } else if (path == "/loop") {
        SendAll(fd, Headers("302 Found", "Location: /loop\r\nContent-Length: 0\r\n"));
    } else if (path == "/to-ftp") {
        SendAll(fd, Headers("302 Found", "Location: ftp://127.0.0.1/file\r\nContent-Length: 0\r\n"));
    } else if (path == "/204") {
        SendAll(fd, Headers("204 No Content", ""));
    } else if (path == "/299") {
        SendAll(fd, Headers("299 Odd", "Content-Length: 4\r\n") + "fine");
    } else if (path == "/not-utf8") {
        SendAll(fd, Headers("200 OK", "Content-Type: text/plain; charset=utf-8\r\nContent-Length: 4\r\n") +
                        "\xff\xfe\xc3\x28");
    } else {
        SendAll(fd, Headers("404 Not Found", "Content-Length: 0\r\n"));
    }
    // The close must happen here, since it is what sends the reset. The entry becomes -1 under the
    // lock, so the destructor does not act on a number that the system may have given to another
    // socket.
    if (path == "/reset") {
        std::lock_guard lock(m_mutex);
        ::close(fd);
        for (int& f : m_fds)
            if (f == fd) f = -1;
        return;
    }
    ::shutdown(fd, SHUT_WR);
}

}  // namespace testing_support
