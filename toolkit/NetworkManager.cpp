#include "toolkit/NetworkManager.h"

#include <cstdlib>
#include <future>
#include <limits>
#include <memory>

#include "platform/json/Json.h"
#include "platform/net/Net.h"

namespace DorvanTools {

ENGINE_DEFINE_TYPE(NetworkSettings)
ENGINE_DEFINE_TYPE(NetworkManager)
using TimeData = NetworkManager::TimeData;
ENGINE_DEFINE_TYPE(TimeData)

namespace {

// The probe thread and the main thread share this one value: it must never take a lock.
static_assert(std::atomic<std::optional<bool>>::is_always_lock_free);

constexpr std::size_t kProbeCharacters = 80;
// 80 UTF-16 code units take at most 240 bytes of UTF-8; a little more keeps a character that
// straddles the limit whole. The rest of a (large) home page is never downloaded.
constexpr std::size_t kProbeBodyBytes = 4096;
constexpr const char* kTimeServicePath = "/api/json/utc/now";

NetworkSettings& CurrentSettings() {
    static NetworkSettings settings = NetworkSettings::FromEnvironment();
    return settings;
}

/// `value` from $<prefix><suffix>, the prefix being the product's (engine::ProductIdentity).
void ReadVariable(const engine::ProductIdentity& identity, const char* suffix, std::string& value) {
    if (const char* text = std::getenv(identity.Env(suffix).c_str()); text && *text) value = text;
}

/// The answer's time, when it is a JSON object with an integer member "currentFileTime".
std::optional<TimeData> ReadTimeAnswer(const std::string& text) {
    // The serializer keeps the starting value of a member that is missing or null, so the text
    // is read into two records that start apart: the member was there only if they now agree.
    TimeData low{std::numeric_limits<std::int64_t>::min()};
    TimeData high{std::numeric_limits<std::int64_t>::max()};
    if (!engine::FromJsonOverwrite(text, low) || !engine::FromJsonOverwrite(text, high)) return std::nullopt;
    if (low.currentFileTime != high.currentFileTime) return std::nullopt;
    return low;
}

}  // namespace

// --- settings ----------------------------------------------------------------------------------

NetworkSettings NetworkSettings::FromEnvironment() {
    NetworkSettings s;
    const engine::ProductIdentity identity = engine::ProductIdentity::Current();
    ReadVariable(identity, "PROBE_URL", s.probeAddress);
    ReadVariable(identity, "PROBE_MARKER", s.probeMarker);
    ReadVariable(identity, "PING_HOST", s.pingTarget);
    ReadVariable(identity, "TIME_HOST", s.timeServiceHost);
    return s;
}

void NetworkSettings::Describe(engine::TypeBuilder<NetworkSettings>& t) {
    t.Field("probeAddress", &NetworkSettings::probeAddress)
        .Field("probeMarker", &NetworkSettings::probeMarker)
        .Field("probeTimeoutMs", &NetworkSettings::probeTimeoutMs)
        .Field("probePauseMs", &NetworkSettings::probePauseMs)
        .Field("pingTarget", &NetworkSettings::pingTarget)
        .Field("pingTcpPort", &NetworkSettings::pingTcpPort)
        .Field("pingPauseSeconds", &NetworkSettings::pingPauseSeconds)
        .Field("timeServiceHost", &NetworkSettings::timeServiceHost);
}

const NetworkSettings& NetworkManager::Settings() { return CurrentSettings(); }

void NetworkManager::SetSettings(NetworkSettings settings) { CurrentSettings() = std::move(settings); }

// --- TimeData ----------------------------------------------------------------------------------

void TimeData::Describe(engine::TypeBuilder<TimeData>& t) {
    t.Field("currentFileTime", &TimeData::currentFileTime);
}

TimeData::DateTime TimeData::GetDateTime() const {
    // The system clock counts from 1970; file times before the earliest representable instant
    // (some 29,000 years back) are held there instead of wrapping around.
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min() + kUnixEpochFileTime;
    const std::int64_t ticks = currentFileTime < lowest ? lowest : currentFileTime;
    return DateTime(FileTimeTicks(ticks - kUnixEpochFileTime));
}

TimeData TimeData::FromDateTime(DateTime time) {
    constexpr std::int64_t highest = std::numeric_limits<std::int64_t>::max() - kUnixEpochFileTime;
    const std::int64_t ticks = time.time_since_epoch().count();
    return TimeData{ticks > highest ? std::numeric_limits<std::int64_t>::max() : ticks + kUnixEpochFileTime};
}

TimeData TimeData::Now() {
    return FromDateTime(std::chrono::time_point_cast<FileTimeTicks>(std::chrono::system_clock::now()));
}

// --- the manager -------------------------------------------------------------------------------

engine::Ref<NetworkManager> NetworkManager::instance;
engine::CallbackList<int> NetworkManager::OnPingChange;
engine::CallbackList<bool> NetworkManager::OnNetworkStateChange;

NetworkManager::NetworkManager()
    : timeServiceURL("http://" + CurrentSettings().timeServiceHost + kTimeServicePath),
      m_settings(CurrentSettings()) {}

NetworkManager::~NetworkManager() {
    // Engine shutdown frees objects without hooks; the thread must not outlive its manager.
    StopProbe();
    if (m_quittingHandler && m_engine) m_engine->quitting.Remove(m_quittingHandler);
}

void NetworkManager::Init() {
    if (instance) return;
    engine::SceneObject& object = engine::Engine::Get().GetWorld().CreateObject("Network Manager");
    instance = &object.AddComponent<NetworkManager>();
}

NetworkManager& NetworkManager::Instance() {
    if (!instance) Init();
    return *instance;
}

void NetworkManager::OnCreate() {
    GetTransform().SetParent(nullptr);
    Owner().GetWorld().KeepAcrossLoads(Owner());
}

void NetworkManager::OnStart() {
    m_engine = &Owner().GetWorld().GetEngine();
    // The engine raises `quitting` before it frees its objects: the probe stops while everything
    // it could touch still exists.
    m_quittingHandler = m_engine->quitting.Add([this](int) { StopProbe(); });
    m_probe = std::thread([this] { ProbeLoop(); });
#if !defined(_WIN32)
    StartRoutine(PingLoop());
#endif
}

void NetworkManager::OnDestroy() { StopProbe(); }

void NetworkManager::OnFrame() {
    const std::optional<bool> probe = internetConnected.load();
    if (!probe) return;
    const bool published = isInternetConnected.value_or(false);
    if (isInternetConnected && published == *probe) return;
    WriteInternetConnected(*probe);
}

// --- properties --------------------------------------------------------------------------------

int NetworkManager::Ping() { return Instance().ping; }

void NetworkManager::Ping(int value) { Instance().WritePing(value); }

bool NetworkManager::IsInternetConnected() { return Instance().isInternetConnected.value_or(false); }

void NetworkManager::IsInternetConnected(bool value) { Instance().WriteInternetConnected(value); }

void NetworkManager::WritePing(int value) {
    if (value != ping) OnPingChange.Raise(value);
    ping = value;
}

void NetworkManager::WriteInternetConnected(bool value) {
    OnNetworkStateChange.Raise(value);
    isInternetConnected = value;
}

// --- probe -------------------------------------------------------------------------------------

std::u16string NetworkManager::GetHtmlFromUri(const std::string& resource) const {
    engine::net::RequestOptions options;
    options.timeoutMs = m_settings.probeTimeoutMs;
    options.decodeText = false;  // the reader decodes leniently; a bad byte is not a failure here
    options.maxBodyBytes = kProbeBodyBytes;
    const engine::net::WebResponse response = engine::net::GetBlocking(resource, options);
    if (response.statusCode < 200 || response.statusCode > 298) return {};
    // A body cut off at our own limit is fine: only its beginning is read. Anything else that did
    // not arrive whole (reset, time-out, broken encoding) is a failed fetch.
    const bool cutAtLimit = response.result == engine::net::RequestResult::DataProcessingError &&
                            response.bytes.size() == kProbeBodyBytes;
    if (response.result != engine::net::RequestResult::Success && !cutAtLimit) return {};
    std::u16string html = response.Body().Read(kProbeCharacters);
    html.resize(kProbeCharacters, u'\0');  // what the read did not fill stays NUL
    return html;
}

void NetworkManager::ProbeLoop() {
    const std::chrono::milliseconds pause(m_settings.probePauseMs > 0 ? m_settings.probePauseMs : 0);
    std::unique_lock lock(m_probeMutex);
    while (!m_stopProbe) {
        lock.unlock();
        const std::u16string html = GetHtmlFromUri(m_settings.probeAddress);
        const bool connected =
            !html.empty() && engine::net::ToUtf8(html).find(m_settings.probeMarker) != std::string::npos;
        internetConnected.store(connected);
        if (m_settings.onProbeResult) m_settings.onProbeResult(connected);
        lock.lock();
        // The pause, cut short when the manager stops.
        m_probeWake.wait_for(lock, pause, [this] { return m_stopProbe; });
    }
}

void NetworkManager::StopProbe() {
    {
        std::lock_guard lock(m_probeMutex);
        m_stopProbe = true;
    }
    m_probeWake.notify_all();
    if (m_probe.joinable()) m_probe.join();
}

// --- ping --------------------------------------------------------------------------------------

engine::Routine NetworkManager::PingLoop() {
    engine::net::PingOptions options;
    options.tcpPort = static_cast<std::uint16_t>(m_settings.pingTcpPort);
    options.method = m_settings.pingMethod;
    for (;;) {
        // The platform's ping blocks, so it runs on a thread of its own while the routine waits.
        // Should the manager go meanwhile, the frame's future waits for that ping (at most its
        // time-out) before it is freed.
        auto result = std::make_shared<std::future<int>>(
            std::async(std::launch::async,
                       [host = m_settings.pingTarget, options] { return engine::net::Ping(host, options); }));
        const auto finished = [result] {
            return result->wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        };
        co_await engine::WaitUntil(finished);
        WritePing(result->get());
        co_await engine::WaitSeconds{m_settings.pingPauseSeconds};
    }
}

// --- server time -------------------------------------------------------------------------------

void NetworkManager::GetServerTime(std::function<void(TimeData)> callback, int retries) {
    NetworkManager& manager = Instance();
    manager.StartRoutine(manager.RequestServerTime(std::move(callback), retries));
}

engine::Routine NetworkManager::RequestServerTime(std::function<void(TimeData)> callback, int retries) {
    // The request is released when this routine ends, on every path.
    engine::net::WebRequest request = engine::net::Get(timeServiceURL);
    const engine::net::WebResponse response = co_await request;
    std::optional<TimeData> time;
    if (response.IsSuccess()) time = ReadTimeAnswer(response.text);
    if (time) {
        if (callback) callback(*time);
        co_return;
    }
    engine::log::Error("Could not get server time.");
    engine::log::Info("Time service " + timeServiceURL + ": " +
                      (response.IsSuccess()
                           ? std::string("no integer \"currentFileTime\" in the answer")
                           : std::string(engine::net::ToString(response.result)) + ", " + response.error));
    if (retries <= 0) {
        if (callback) callback(TimeData::Now());
        co_return;
    }
    StartRoutine(RequestServerTime(std::move(callback), retries - 1));
}

}  // namespace DorvanTools
