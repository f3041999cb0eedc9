#pragma once
// NetworkManager: whether the device really reaches the internet, its ping time, and the UTC
// time of a time service.
//
//   NetworkManager::Init();                                   // or first use of any static
//   NetworkManager::OnNetworkStateChange.Add([](bool up) { ShowOffline(!up); });
//   NetworkManager::GetServerTime([](NetworkManager::TimeData t) { Use(t.GetDateTime()); }, 2);
//
// A background probe thread fetches the probe page every probePauseMs and looks for the marker in
// the first 80 characters of its body: any other answer (a network's login page, an error status,
// no answer within probeTimeoutMs) counts as not connected. It shares one atomic value with the
// main thread, where the frame hook publishes each change through OnNetworkStateChange. A routine
// pings the ping target once a second (not on Windows builds, where `ping` stays 0). Events are
// raised on the main thread only.
//
// The probe thread starts in the start hook and stops when the manager is destroyed or its engine
// shuts down: at once when it is pausing, otherwise when its request in flight ends (at most the
// probe time-out). The addresses come from NetworkSettings (defaults, environment, or
// SetSettings before the manager is created).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/core/Core.h"
#include "platform/net/Ping.h"

namespace DorvanTools {

/// Where the network monitor and the time request go. The defaults are public addresses; the
/// environment variables named below replace them when the settings are first read (<prefix>
/// is the product identity's environment prefix, engine::ProductIdentity::envPrefix).
struct NetworkSettings {
    ENGINE_RECORD(NetworkSettings)
public:
    /// Fetched over plain HTTP by the probe ($<prefix>PROBE_URL).
    std::string probeAddress = "http://www.google.com/";
    /// Text the probe page carries in its first 80 characters: the page's structured-data type
    /// ($<prefix>PROBE_MARKER). Goes with probeAddress.
    std::string probeMarker = "schema.org/WebPage";
    int probeTimeoutMs = 5000;  // limit of one probe request
    int probePauseMs = 2000;    // pause after each probe
    /// Host name (or address) pinged by the ping routine ($<prefix>PING_HOST).
    std::string pingTarget = "one.one.one.one";
    int pingTcpPort = 80;        // port timed when ICMP is not allowed (see platform/net/Ping.h)
    float pingPauseSeconds = 1;  // scaled seconds between pings
    /// Host of the time service, optionally with ":port" ($<prefix>TIME_HOST); asked over plain
    /// HTTP at /api/json/utc/now.
    std::string timeServiceHost = "worldclockapi.com";

    // Not in data files:
    engine::net::PingMethod pingMethod = engine::net::PingMethod::Auto;
    /// Called on the probe thread after each probe result has been stored (diagnostics, tests).
    std::function<void(bool connected)> onProbeResult;

    /// The defaults, with the environment variables applied.
    static NetworkSettings FromEnvironment();
    static void Describe(engine::TypeBuilder<NetworkSettings>& t);
};

class NetworkManager : public engine::Component {
    ENGINE_COMPONENT(NetworkManager, engine::Component)
public:
    /// A time as the time service gives it.
    struct TimeData {
        ENGINE_RECORD(TimeData)
    public:
        /// 100-nanosecond ticks.
        using FileTimeTicks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
        using DateTime = std::chrono::time_point<std::chrono::system_clock, FileTimeTicks>;
        /// 100-nanosecond intervals since 1601-01-01 00:00 UTC.
        static constexpr std::int64_t kUnixEpochFileTime = 116'444'736'000'000'000;

        /// A file time: 100-nanosecond intervals since 1601-01-01 00:00 UTC.
        std::int64_t currentFileTime = 0;

        /// The UTC date and time `currentFileTime` denotes (system clock, 100 ns resolution).
        DateTime GetDateTime() const;
        /// The file time of a UTC date and time.
        static TimeData FromDateTime(DateTime time);
        /// The device's current UTC time.
        static TimeData Now();

        static void Describe(engine::TypeBuilder<TimeData>& t);
    };

    NetworkManager();
    ~NetworkManager() override;

    /// The time service: "http://" + the settings' host + "/api/json/utc/now".
    const std::string timeServiceURL;

    /// The one manager; reads empty before Init and once its engine is gone.
    static engine::Ref<NetworkManager> instance;
    /// Last measured ping time in milliseconds (-1 for a failed ping); 0 until the first one.
    int ping = 0;
    /// Published connectivity: known and true at creation.
    std::optional<bool> isInternetConnected = true;
    /// Latest probe result; empty until the first probe. Written by the probe thread only.
    std::atomic<std::optional<bool>> internetConnected;

    /// Raised on the main thread with the new ping time. Add and Remove from any thread.
    static engine::CallbackList<int> OnPingChange;
    /// Raised on the main thread with the new connectivity state. Add and Remove from any thread.
    static engine::CallbackList<bool> OnNetworkStateChange;

    /// Creates the manager on a root object "Network Manager", kept across scene loads, unless a
    /// live one exists. Main thread.
    static void Init();
    /// The live manager, created through Init when there is none. Main thread.
    static NetworkManager& Instance();

    static int Ping();
    /// Raises OnPingChange with `value` when it differs from the stored one (the getter still
    /// reads the old value during the event), then stores it.
    static void Ping(int value);
    /// True only when the published state is known and true.
    static bool IsInternetConnected();
    /// Raises OnNetworkStateChange with `value` (also when unchanged), then publishes it.
    static void IsInternetConnected(bool value);

    /// Asks the time service, with up to `retries` further attempts straight after a failure, and
    /// calls `callback` once: with the service's time, or with the device's UTC time after the
    /// last failed attempt. Each failed attempt (no answer, an error status, an answer that is not
    /// a JSON object with an integer "currentFileTime") logs "Could not get server time.".
    /// Main thread; creates the manager when there is none.
    static void GetServerTime(std::function<void(TimeData)> callback, int retries);

    /// The first 80 characters (UTF-16 code units) of the body of `resource`, padded with NUL
    /// characters, for an answer with status 200 to 298 within the probe time-out; otherwise, or
    /// when anything fails, the empty string. Blocks; any thread.
    std::u16string GetHtmlFromUri(const std::string& resource) const;

    /// The settings new managers are made with. Main thread.
    static const NetworkSettings& Settings();
    /// Replaces the settings for managers created from now on. Main thread.
    static void SetSettings(NetworkSettings settings);

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

    static void Describe(engine::TypeBuilder<NetworkManager>&) {}

private:
    void WritePing(int value);
    void WriteInternetConnected(bool value);
    void ProbeLoop();
    void StopProbe();
    engine::Routine PingLoop();
    engine::Routine RequestServerTime(std::function<void(TimeData)> callback, int retries);

    const NetworkSettings m_settings;
    std::thread m_probe;
    std::mutex m_probeMutex;
    std::condition_variable m_probeWake;
    bool m_stopProbe = false;  // guarded by m_probeMutex
    engine::Engine* m_engine = nullptr;
    engine::CallbackList<int>::HandlerId m_quittingHandler = 0;
};

}  // namespace DorvanTools
