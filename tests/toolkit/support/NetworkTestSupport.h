#pragma once
// A fixture for the network manager's tests: a loopback server, settings that point every address
// of the manager at it (never at a public address), and an engine per test.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/HttpTestServer.h"
#include "support/TestWorld.h"
#include "toolkit/NetworkManager.h"

namespace toolkit_testing {

using testing_support::HttpTestServer;
using testing_support::RefusingPort;
using testing_support::Reports;

/// The probe marker of the tests' pages.
inline const std::string kMarker = "itemtype=\"loopback-probe\"";

/// A page whose marker ends at character `end` (1-based), padded before and after.
inline std::string PageWithMarkerEndingAt(std::size_t end) {
    return std::string(end - kMarker.size(), '<') + kMarker + std::string(200, '>');
}

class NetworkManagerFixture : public ::testing::Test {
protected:
    NetworkManagerFixture() { server.Get("/probe", HttpTestServer::Text(200, PageWithMarkerEndingAt(80))); }

    void SetUp() override {
        settings.probeAddress = server.Url("/probe");
        settings.probeMarker = kMarker;
        settings.probeTimeoutMs = 5000;
        settings.probePauseMs = 60 * 60 * 1000;  // one probe unless a test wants more
        settings.pingTarget = "127.0.0.1";
        settings.pingTcpPort = refusing.Port();
        settings.pingMethod = engine::net::PingMethod::TcpConnect;
        settings.timeServiceHost = server.HostAndPort();
        settings.onProbeResult = probes.Sink();
    }

    /// Starts the server (routes added by the test come first) and the engine, with `settings`.
    void Begin() {
        server.Start();
        DorvanTools::NetworkManager::SetSettings(settings);
        world = std::make_unique<testing_support::TestWorld>();
    }

    void TearDown() override {
        // Held requests answer now, so that the probe thread can end with its engine.
        server.Release();
        world.reset();
        DorvanTools::NetworkManager::SetSettings(DorvanTools::NetworkSettings::FromEnvironment());
    }

    HttpTestServer server;  // declared first: outlives the engine and its probe thread
    RefusingPort refusing;
    Reports<bool> probes;
    DorvanTools::NetworkSettings settings;
    std::unique_ptr<testing_support::TestWorld> world;
};

}  // namespace toolkit_testing
