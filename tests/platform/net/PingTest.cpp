// Ping of loopback hosts only: ICMP where the system allows unprivileged ICMP sockets, else a
// timed TCP connect.
#include <gtest/gtest.h>

#include <future>

#include "platform/net/LoopbackServer.h"
#include "platform/net/Ping.h"

using namespace engine;
using engine::net::PingMethod;
using engine::net::PingOptions;
using testing_support::ListeningPort;
using testing_support::RefusingPort;

namespace {
std::uint16_t Port(int port) { return static_cast<std::uint16_t>(port); }
}  // namespace

TEST(Ping, TcpConnectToAListeningPortMeasuresATime) {
    ListeningPort listening;
    ASSERT_TRUE(listening.IsOpen());
    EXPECT_GE(net::Ping("127.0.0.1", {.tcpPort = Port(listening.Port()), .method = PingMethod::TcpConnect}), 0);
    EXPECT_GE(net::Ping("localhost", {.tcpPort = Port(listening.Port()), .method = PingMethod::TcpConnect}), 0);
}

TEST(Ping, TcpConnectOverIpv6Loopback) {
    ListeningPort listening(true);
    if (!listening.IsOpen()) GTEST_SKIP() << "no IPv6 loopback here";
    EXPECT_GE(net::Ping("::1", {.tcpPort = Port(listening.Port()), .method = PingMethod::TcpConnect}), 0);
}

TEST(Ping, RefusedTcpConnectFails) {
    RefusingPort refusing;
    EXPECT_EQ(net::Ping("127.0.0.1", {.tcpPort = Port(refusing.Port()), .method = PingMethod::TcpConnect}), -1);
}

TEST(Ping, HostsThatCannotBeReachedFail) {
    ListeningPort listening;
    EXPECT_EQ(net::Ping("", {.tcpPort = Port(listening.Port())}), -1);
    EXPECT_EQ(net::Ping("127.0.0.1", {.tcpPort = 0, .method = PingMethod::TcpConnect}), -1);
}

TEST(Ping, IcmpIsUsedExactlyWhenTheSystemAllowsIt) {
    const int icmp = net::Ping("127.0.0.1", {.method = PingMethod::Icmp});
    if (net::IcmpPingAllowed()) {
        EXPECT_GE(icmp, 0);
    } else {
        EXPECT_EQ(icmp, -1);  // the method cannot be used here
    }
}

TEST(Ping, AutoFallsBackToTcpConnectWithoutIcmp) {
    ListeningPort listening;
    RefusingPort refusing;
    const int open = net::Ping("127.0.0.1", {.tcpPort = Port(listening.Port())});
    const int closed = net::Ping("127.0.0.1", {.tcpPort = Port(refusing.Port())});
    EXPECT_GE(open, 0);
    if (net::IcmpPingAllowed()) {
        EXPECT_GE(closed, 0);  // ICMP does not care about the port
    } else {
        EXPECT_EQ(closed, -1);  // the port decides: it was a TCP connect
    }
}

TEST(Ping, WorksFromAWorkerThread) {
    ListeningPort listening;
    auto result = std::async(std::launch::async, [port = Port(listening.Port())] {
        return net::Ping("127.0.0.1", {.tcpPort = port});
    });
    EXPECT_GE(result.get(), 0);
}
