// Drill: the toolkit's requests against servers that misbehave (see HostileServer.h). The sprite
// download, the time service and the network probe each end within their time-out or body limit:
// no sprite, the device clock, not connected.
#include <gtest/gtest.h>

#include <memory>

#include "platform/net/HostileServer.h"
#include "support/TestWorld.h"
#include "toolkit/NetworkManager.h"
#include "toolkit/SpriteDownload.h"
#include "toolkit/support/NetworkTestSupport.h"

using DorvanTools::NetworkManager;
using testing_support::HostileServer;
using testing_support::StepUntil;

namespace {

// Each path selects one kind of misbehaviour of the hostile server. The download test runs through
// all of them, the time test names its own shorter selection.
const char* const kHostilePaths[] = {"/silent",  "/stall",      "/trickle", "/reset",  "/huge-length",
                                     "/endless", "/bad-chunks", "/loop",    "/to-ftp", "/not-utf8"};

// Tests fill in the inherited settings before they call Begin().
class HostileServiceDrill : public toolkit_testing::NetworkManagerFixture {
protected:
    HostileServer hostile;
    engine::LogCapture log;
};

}  // namespace

// A failed download ends its routine without ever calling back, so the log is the only sign of the
// failure. A body that arrives but is no image is reported with the second message.
TEST_F(HostileServiceDrill, SpriteDownloadsEndWithoutASprite) {
    log.SetEcho(false);
    Begin();
    for (const char* path : kHostilePaths) {
        SCOPED_TRACE(path);
        auto& host = world->World().CreateObject("Host").AddComponent<testing_support::RecordingComponent>();
        int calls = 0;
        engine::RoutineHandle routine = host.StartRoutine(DorvanTools::DownloadSpriteRoutine(
            hostile.Url(path), [&](std::shared_ptr<engine::Sprite>) { ++calls; }, 1000));
        ASSERT_TRUE(StepUntil(*world, [&] { return !routine.IsRunning(); }));
        EXPECT_EQ(calls, 0);
        EXPECT_TRUE(log.Contains("DownloadSprite: could not download") ||
                    log.Contains("is not a PNG or JPEG"));
        // Without this, a message from the previous path could satisfy the next check.
        log.Clear();
    }
}

TEST_F(HostileServiceDrill, TheTimeServiceFallsBackToTheDeviceClock) {
    log.SetEcho(false);
    settings.timeServiceHost = hostile.HostAndPort();
    settings.timeTimeoutMs = 1000;
    Begin();
    for (const char* path : {"/silent", "/trickle", "/endless", "/not-utf8", "/loop"}) {
        SCOPED_TRACE(path);
        // The settings name only a host and port, so the server has to misbehave on whichever path
        // the manager asks for.
        hostile.ServeEveryPathAs(path);
        int calls = 0;
        NetworkManager::GetServerTime([&](NetworkManager::TimeData) { ++calls; }, 0);
        ASSERT_TRUE(StepUntil(*world, [&] { return calls > 0; }));
        // The caller gets exactly one answer even though the request failed, along with one logged
        // error.
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(log.Count(engine::LogLevel::Error, "Could not get server time."), 1);
        log.Clear();
    }
}

TEST_F(HostileServiceDrill, TheProbeOfASilentServerReportsNotConnected) {
    log.SetEcho(false);
    settings.probeAddress = hostile.Url("/silent");
    settings.probeTimeoutMs = 500;
    Begin();
    NetworkManager::Init();
    world->Step();  // start hook: the probe thread starts
    // Starts as true, so the false checked below must come from the probe.
    bool connected = true;
    ASSERT_TRUE(probes.Next(connected));
    EXPECT_FALSE(connected);
}
