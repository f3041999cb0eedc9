/*
 * Measures the round trip to a host by an ICMP echo or by the duration of a TCP connect. Ping
 * resolves the name and picks the method: Auto falls back to TCP only when no ICMP socket can be
 * opened, so an unanswered echo gives -1 without a second try. Both methods start their clock
 * after name resolution and wait through WaitFor against one fixed deadline.
 */
#include "platform/net/Ping.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "platform/core/Identity.h"

namespace engine::net {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kEchoRequest4 = 8, kEchoReply4 = 0;
constexpr std::uint8_t kEchoRequest6 = 128, kEchoReply6 = 129;

struct Address {
    sockaddr_storage storage{};
    socklen_t length = 0;
    int family = AF_UNSPEC;
};

// Owns a descriptor and closes it on every return path. A negative value is allowed and means that
// opening failed; copying is barred because two owners would close the same descriptor.
class Socket {
public:
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int Fd() const { return m_fd; }

private:
    int m_fd;
};

std::optional<Address> Resolve(const std::string& host) {
    if (host.empty()) return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || !list) return std::nullopt;
    Address a;
    // Copied out because freeaddrinfo releases the list. Only the first address is used, and its
    // port is still unset: PingTcp fills it in.
    std::memcpy(&a.storage, list->ai_addr, list->ai_addrlen);
    a.length = list->ai_addrlen;
    a.family = list->ai_family;
    freeaddrinfo(list);
    return a;
}

int OpenIcmp(int family) {
    const int protocol = family == AF_INET6 ? int{IPPROTO_ICMPV6} : int{IPPROTO_ICMP};
    // SOCK_DGRAM, not SOCK_RAW, is what lets a process without privileges send echoes.
    return ::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, protocol);
}

// Rounds to the nearest whole number: 12.6 ms gives 13, and 0.4 ms gives 0, which is a valid
// result and not a failure.
int Milliseconds(Clock::duration d) {
    return static_cast<int>(std::lround(std::chrono::duration<double, std::milli>(d).count()));
}

/// Waits for `events` on `fd` until `deadline`; false on time-out or error.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        // Recomputed on each pass, so signals cannot stretch the wait. Rounding up turns a
        // remaining 0.3 ms into 1; truncation would give 0 and end the wait early.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd, events, 0};
        int r = ::poll(&p, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR) continue;
        // poll also returns above 0 for an error on the socket, so callers must still check recv
        // or SO_ERROR.
        return r > 0;
    }
}

int PingIcmp(Socket& s, const Address& a, Clock::duration timeout) {
    // Shared by all threads so that pings running together get different numbers; it wraps to 0
    // after 65535.
    static std::atomic<std::uint16_t> g_sequence{0};
    const std::uint16_t sequence = ++g_sequence;
    const bool v6 = a.family == AF_INET6;

    // Type, code, checksum, identifier, sequence, payload. For datagram ICMP sockets the
    // kernel fills in the checksum and the identifier, and only passes back replies to us.
    unsigned char packet[8 + 16] = {};
    packet[0] = v6 ? kEchoRequest6 : kEchoRequest4;
    // High byte first, as the reply is read below: sequence 300 (0x012C) goes out as 0x01, 0x2C.
    packet[6] = static_cast<unsigned char>(sequence >> 8);
    packet[7] = static_cast<unsigned char>(sequence & 0xFF);
    std::string payload = ProductIdentity::Current().pingPayload;
    // Pads or cuts the text to the 16 bytes that memcpy reads.
    payload.resize(16, ' ');
    std::memcpy(packet + 8, payload.data(), 16);

    const auto start = Clock::now();
    const auto deadline = start + timeout;
    if (::sendto(s.Fd(), packet, sizeof packet, 0, reinterpret_cast<const sockaddr*>(&a.storage), a.length) <
        0)
        return -1;
    for (;;) {
        if (!WaitFor(s.Fd(), POLLIN, deadline)) return -1;
        unsigned char reply[1500];
        ssize_t n = ::recv(s.Fd(), reply, sizeof reply, 0);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return -1;  // an ICMP error (unreachable, ...) arrives as a socket error
        }
        if (n >= 8 && reply[0] == (v6 ? kEchoReply6 : kEchoReply4) &&
            static_cast<std::uint16_t>((reply[6] << 8) | reply[7]) == sequence)
            return Milliseconds(Clock::now() - start);
        // A late reply to an earlier echo: keep waiting for ours.
    }
}

// Takes the address by value because the port is written into it.
int PingTcp(Address a, std::uint16_t port, Clock::duration timeout) {
    if (port == 0) return -1;
    if (a.family == AF_INET) {
        reinterpret_cast<sockaddr_in*>(&a.storage)->sin_port = htons(port);
    } else if (a.family == AF_INET6) {
        reinterpret_cast<sockaddr_in6*>(&a.storage)->sin6_port = htons(port);
    } else {
        return -1;
    }
    // Non-blocking, so that connect returns at once with EINPROGRESS and `timeout` bounds the wait
    // instead of the system's own limit.
    Socket s(::socket(a.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (s.Fd() < 0) return -1;
    const auto start = Clock::now();
    if (::connect(s.Fd(), reinterpret_cast<const sockaddr*>(&a.storage), a.length) != 0) {
        if (errno != EINPROGRESS) return -1;
        if (!WaitFor(s.Fd(), POLLOUT, start + timeout)) return -1;
        // A socket turns writable when the connect fails as well; SO_ERROR tells a refusal from an
        // accepted connection.
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(s.Fd(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return -1;
    }
    return Milliseconds(Clock::now() - start);
}

}  // namespace

int Ping(const std::string& host, const PingOptions& options) {
    const auto address = Resolve(host);
    if (!address) return -1;
    // Zero or negative limits become 1 ms, since a deadline equal to the start would fail without
    // waiting.
    const auto timeout = std::chrono::milliseconds(options.timeoutMs > 0 ? options.timeoutMs : 1);
    if (options.method != PingMethod::TcpConnect) {
        Socket icmp(OpenIcmp(address->family));
        if (icmp.Fd() >= 0) return PingIcmp(icmp, *address, timeout);
        if (options.method == PingMethod::Icmp) return -1;
    }
    return PingTcp(*address, options.tcpPort, timeout);
}

bool IcmpPingAllowed() {
    Socket s(OpenIcmp(AF_INET));
    return s.Fd() >= 0;
}

const char* ToString(PingMethod method) {
    switch (method) {
        case PingMethod::Auto: return "auto";
        case PingMethod::Icmp: return "ICMP echo";
        case PingMethod::TcpConnect: return "TCP connect";
    }
    return "?";
}

}  // namespace engine::net
