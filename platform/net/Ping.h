#pragma once
// Round-trip time to a host, measured without privileges.
//
// ICMP echo needs a raw socket (a privilege) unless the system grants unprivileged ICMP
// datagram sockets to the process's group (Linux: net.ipv4.ping_group_range, which covers no
// group by default). `Auto` uses such a socket when the system allows one and otherwise times
// a TCP connect to `tcpPort`: the time until the host accepted the connection (one round trip
// of the handshake). A refused connection counts as a failure.
#include <cstdint>
#include <string>

namespace engine::net {

enum class PingMethod : std::uint8_t { Auto, Icmp, TcpConnect };

struct PingOptions {
    /// Limit for the reply (or the connect), in milliseconds; name resolution comes on top.
    int timeoutMs = 2000;
    /// Port of the TCP connect method.
    std::uint16_t tcpPort = 80;
    PingMethod method = PingMethod::Auto;
};

/// Round-trip time to `host` (a name or a numeric IPv4/IPv6 address) in whole milliseconds,
/// rounded; -1 when the host does not resolve, does not answer in time, refuses, or the chosen
/// method cannot be used. Blocks; any thread.
int Ping(const std::string& host, const PingOptions& options = {});

/// True when this process may open an unprivileged ICMP socket (so Auto uses ICMP).
bool IcmpPingAllowed();

const char* ToString(PingMethod method);

}  // namespace engine::net
