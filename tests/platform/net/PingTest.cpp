// Ping of loopback hosts only: ICMP where the system allows unprivileged ICMP sockets, else a
// timed TCP connect.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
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

// In a child process with a network namespace of its own: loopback up, unprivileged ICMP
// allowed for every group (both settings belong to that namespace only). Exit code 0 when
// `check` holds, 1 when not, 77 when the namespace cannot be had (no privilege).
int InPrivateNetworkNamespace(bool (*check)()) {
    pid_t child = ::fork();
    if (child < 0) return 77;
    if (child == 0) {
        if (::unshare(CLONE_NEWNET) != 0) ::_exit(77);
        int s = ::socket(AF_INET, SOCK_DGRAM, 0);
        ifreq lo{};
        std::strcpy(lo.ifr_name, "lo");
        lo.ifr_flags = IFF_UP | IFF_LOOPBACK | IFF_RUNNING;
        if (s < 0 || ::ioctl(s, SIOCSIFFLAGS, &lo) != 0) ::_exit(77);
        ::close(s);
        int range = ::open("/proc/sys/net/ipv4/ping_group_range", O_WRONLY);
        const char all[] = "0 2147483647";
        if (range < 0 || ::write(range, all, sizeof all - 1) != static_cast<ssize_t>(sizeof all - 1))
            ::_exit(77);
        ::close(range);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 1;
    return WEXITSTATUS(status);
}
}  // namespace

TEST(Ping, TcpConnectToAListeningPortMeasuresATime) {
    ListeningPort listening;
    ASSERT_TRUE(listening.IsOpen());
    EXPECT_GE(net::Ping("127.0.0.1", {.tcpPort = Port(listening.Port()), .method = PingMethod::TcpConnect}),
              0);
    EXPECT_GE(net::Ping("localhost", {.tcpPort = Port(listening.Port()), .method = PingMethod::TcpConnect}),
              0);
}

TEST(Ping, TcpConnectOverIpv6Loopback) {
    ListeningPort listening(true);
    if (!listening.IsOpen()) GTEST_SKIP() << "no IPv6 loopback here";
    EXPECT_GE(net::Ping("::1", {.tcpPort = Port(listening.Port()), .method = PingMethod::TcpConnect}), 0);
}

TEST(Ping, RefusedTcpConnectFails) {
    RefusingPort refusing;
    EXPECT_EQ(net::Ping("127.0.0.1", {.tcpPort = Port(refusing.Port()), .method = PingMethod::TcpConnect}),
              -1);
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

TEST(Ping, IcmpEchoOfLoopbackWhereTheSystemAllowsIt) {
    const int code = InPrivateNetworkNamespace([] {
        RefusingPort refusing;  // Auto must not fall back to the port when ICMP is allowed
        return net::IcmpPingAllowed() && net::Ping("127.0.0.1", {.method = PingMethod::Icmp}) >= 0 &&
               net::Ping("127.0.0.1", {.tcpPort = Port(refusing.Port())}) >= 0;
    });
    if (code == 77) GTEST_SKIP() << "no private network namespace without privileges";
    EXPECT_EQ(code, 0);
}
