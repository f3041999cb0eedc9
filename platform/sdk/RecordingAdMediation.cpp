/*
 * Stands in for an ad SDK in tests. Calls from the code under test only become lines of text,
 * while the Fire methods play the SDK's side and raise the matching events. The two sides meet in
 * the ready map: shows, fired loads and load failures, and SetReady write it, and IsReady reads
 * it. No request raises an event by itself, so a test has to fire each step it wants the caller to
 * see.
 */
#include "platform/sdk/RecordingAdMediation.h"

#include <sstream>

namespace engine {

void RecordingAdMediation::SetSdkKey(std::string key) { Record("SetSdkKey(" + key + ")"); }

void RecordingAdMediation::SetTestDeviceAdvertisingIds(std::vector<std::string> ids) {
    std::string list;
    // The separator goes in only once the list has text, so "a" and "b" are recorded as
    // SetTestDeviceAdvertisingIds(a, b).
    for (const std::string& id : ids) list += (list.empty() ? "" : ", ") + id;
    Record("SetTestDeviceAdvertisingIds(" + list + ")");
}

void RecordingAdMediation::SetVerboseLogging(bool enabled) {
    Record(std::string("SetVerboseLogging(") + (enabled ? "true" : "false") + ")");
}

void RecordingAdMediation::Initialize() { Record("Initialize()"); }

void RecordingAdMediation::ShowMediationDebugger() { Record("ShowMediationDebugger()"); }

void RecordingAdMediation::Load(AdFormat format, const std::string& adUnitId) {
    Record(std::string("Load(") + ToString(format) + ", " + adUnitId + ")");
}

bool RecordingAdMediation::IsReady(AdFormat format, const std::string& adUnitId) const {
    // A unit that was never marked counts as not ready. The lookup uses find because operator[]
    // would insert an entry, which a const method cannot do.
    auto it = m_ready.find({format, adUnitId});
    return it != m_ready.end() && it->second;
}

void RecordingAdMediation::Show(AdFormat format, const std::string& adUnitId, const std::string& placement) {
    std::string call = std::string("Show(") + ToString(format) + ", " + adUnitId;
    // Without a placement the argument is left out, so tests must expect "Show(interstitial,
    // unit)" with no trailing comma.
    if (!placement.empty()) call += ", " + placement;
    Record(call + ")");
    if (format != AdFormat::Banner) m_ready[{format, adUnitId}] = false;  // a shown ad is used up
}

void RecordingAdMediation::Hide(AdFormat format, const std::string& adUnitId) {
    Record(std::string("Hide(") + ToString(format) + ", " + adUnitId + ")");
}

void RecordingAdMediation::CreateBanner(const std::string& adUnitId, BannerPosition position) {
    Record("CreateBanner(" + adUnitId + ", " + ToString(position) + ")");
}

void RecordingAdMediation::SetBannerPosition(const std::string& adUnitId, BannerPosition position) {
    Record("SetBannerPosition(" + adUnitId + ", " + ToString(position) + ")");
}

void RecordingAdMediation::SetBannerBackgroundColor(const std::string& adUnitId, Color color) {
    std::ostringstream s;
    s << "SetBannerBackgroundColor(" << adUnitId << ", " << color.r << ", " << color.g << ", " << color.b
      << ", " << color.a << ")";
    Record(s.str());
}

int RecordingAdMediation::Count(const std::string& call) const {
    int n = 0;
    for (const std::string& c : m_calls) n += c == call ? 1 : 0;
    return n;
}

int RecordingAdMediation::CountPrefix(const std::string& prefix) const {
    int n = 0;
    // Searching backwards from position 0 can match only at the start, so this is a starts-with
    // test: "SetBanner" counts both SetBannerPosition and SetBannerBackgroundColor calls. An empty
    // prefix counts every call.
    for (const std::string& c : m_calls) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

void RecordingAdMediation::SetReady(AdFormat format, const std::string& adUnitId, bool ready) {
    m_ready[{format, adUnitId}] = ready;
}

AdInfo RecordingAdMediation::Info(AdFormat format, const std::string& adUnitId) {
    AdInfo info;
    info.format = format;
    info.adUnitId = adUnitId;
    info.networkName = "Recording";
    return info;
}

void RecordingAdMediation::FireInitialized(AdConfiguration config) {
    // State is stored before the event goes out, so a handler that asks IsInitialized or
    // Configuration already gets the new answers.
    m_initialized = true;
    m_config = config;
    initialized.Raise(m_config);
}

void RecordingAdMediation::FireLoaded(AdFormat format, const std::string& adUnitId) {
    // Set before raising: a `loaded` handler may check IsReady and call Show at once, and the flag
    // that Show clears then stays cleared.
    m_ready[{format, adUnitId}] = true;
    Events(format).loaded.Raise(Info(format, adUnitId));
}

void RecordingAdMediation::FireLoadFailed(AdFormat format, const std::string& adUnitId, AdErrorCode code) {
    // Drops readiness left by an earlier load, again before handlers run.
    m_ready[{format, adUnitId}] = false;
    Events(format).loadFailed.Raise(AdLoadFailure{format, adUnitId, {code, ToString(code)}});
}

void RecordingAdMediation::FireDisplayed(AdFormat format, const std::string& adUnitId) {
    // Leaves the ready flag alone; for full-screen formats Show has already cleared it.
    Events(format).displayed.Raise(Info(format, adUnitId));
}

void RecordingAdMediation::FireDisplayFailed(AdFormat format, const std::string& adUnitId, AdErrorCode code) {
    Events(format).displayFailed.Raise(AdDisplayFailure{Info(format, adUnitId), {code, ToString(code)}});
}

void RecordingAdMediation::FireClicked(AdFormat format, const std::string& adUnitId) {
    Events(format).clicked.Raise(Info(format, adUnitId));
}

void RecordingAdMediation::FireHidden(AdFormat format, const std::string& adUnitId) {
    Events(format).hidden.Raise(Info(format, adUnitId));
}

void RecordingAdMediation::FireRewardReceived(const std::string& adUnitId, std::string label, int amount) {
    // Independent of FireHidden, so a test can deliver the reward before or after the ad closes.
    rewardedEvents.rewardReceived.Raise(
        AdReward{Info(AdFormat::Rewarded, adUnitId), std::move(label), amount});
}

void RecordingAdMediation::FireImpression(AdFormat format, const std::string& adUnitId, double revenue) {
    ImpressionReport report;
    report.ad = Info(format, adUnitId);
    // The same amount goes into the ad and the report, so handlers reading either one agree.
    report.ad.revenue = revenue;
    report.revenue = revenue;
    impressions.Raise(report);
}

}  // namespace engine
