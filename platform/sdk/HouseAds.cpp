/*
 * Simulates an ad network as a small state machine per ad unit, kept in m_units by format and unit
 * id. A load runs through Load, StartLoad and FinishLoad and leaves the unit ready or empty; Show
 * spends the ready ad and opens a panel, whose end comes back through Finish into Closed. Events
 * are raised from work queued with Later, so listeners do not run inside the call that caused
 * them. Settings are read through Values at the moment of use, and the helpers here bring odd
 * numbers into range.
 */
#include "platform/sdk/HouseAds.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

#include "platform/sdk/SdkDispatcher.h"

namespace engine {

ENGINE_DEFINE_TYPE(HouseAdSettings)
ENGINE_DEFINE_TYPE(HouseAdPanel)

namespace {

// Negative, NaN and infinite delays all become 0, so -2 means no wait at all.
float Seconds(float v) { return v > 0 && std::isfinite(v) ? v : 0.0f; }
// 1.5 becomes 1 and -0.2 becomes 0.
float Chance(float v) { return v >= 0 ? std::min(v, 1.0f) : 0.0f; }  // NaN gives 0

std::string Number(double v) {
    // Streaming drops trailing zeros, so a warning says 1.5 where std::to_string would give
    // 1.500000.
    std::ostringstream s;
    s << v;
    return s.str();
}

std::string UnitName(AdFormat format, const std::string& unit) {
    return std::string(ToString(format)) + " '" + unit + "'";
}

}  // namespace

// --- settings ------------------------------------------------------------------------------

void HouseAdSettings::Describe(TypeBuilder<HouseAdSettings>& t) {
    // Each member of HouseAdValues is registered under its own name; a value added there needs a
    // line here too.
    t.Field("initDelay", &HouseAdSettings::initDelay)
        .Field("loadDelay", &HouseAdSettings::loadDelay)
        .Field("fillRate", &HouseAdSettings::fillRate)
        .Field("failureRate", &HouseAdSettings::failureRate)
        .Field("closeDelay", &HouseAdSettings::closeDelay)
        .Field("autoCloseWhenHeadless", &HouseAdSettings::autoCloseWhenHeadless)
        .Field("revenuePerImpression", &HouseAdSettings::revenuePerImpression)
        .Field("networkName", &HouseAdSettings::networkName)
        .Field("consentDialogState", &HouseAdSettings::consentDialogState)
        .Field("countryCode", &HouseAdSettings::countryCode)
        .Field("rewardLabel", &HouseAdSettings::rewardLabel)
        .Field("rewardAmount", &HouseAdSettings::rewardAmount);
}

// Only reports; the values stay as authored, and the clamping happens where they are used.
std::vector<std::string> HouseAdSettings::Problems() const {
    std::vector<std::string> out;
    auto seconds = [&](const char* name, float v) {
        // Written as !(v >= 0) rather than v < 0 because comparisons with NaN are false, so this
        // form catches NaN as well.
        if (!(v >= 0) || !std::isfinite(v))
            out.push_back(std::string(name) + " " + Number(v) + " is not a number of seconds >= 0");
    };
    auto chance = [&](const char* name, float v) {
        if (!(v >= 0 && v <= 1)) out.push_back(std::string(name) + " " + Number(v) + " is outside [0, 1]");
    };
    seconds("initDelay", initDelay);
    seconds("loadDelay", loadDelay);
    seconds("closeDelay", closeDelay);
    chance("fillRate", fillRate);
    chance("failureRate", failureRate);
    if (!(revenuePerImpression >= 0))
        out.push_back("revenuePerImpression " + Number(revenuePerImpression) + " is negative");
    if (rewardAmount < 0) out.push_back("rewardAmount " + Number(rewardAmount) + " is negative");
    return out;
}

// --- panel ---------------------------------------------------------------------------------

bool HouseAdPanel::Close() {
    if (!CanClose()) return false;
    // Finish comes before Destroy: it clears m_showing, so OnDestroy does not report the same ad a
    // second time as unwatched.
    Finish(true);
    Owner().GetWorld().Destroy(Owner());
    return true;
}

void HouseAdPanel::Click() {
    // A tap counts during the countdown too, and it leaves the panel open.
    if (m_showing && m_onClicked) m_onClicked(m_ad);
}

void HouseAdPanel::OnFrame() {
    if (!m_showing) return;
    // Stops at 0, so SecondsLeft is not negative after a long frame: 0.01 left minus a 0.03 frame
    // gives 0.
    m_secondsLeft = std::max(0.0f, m_secondsLeft - Owner().GetWorld().GetEngine().GetTime().RealDelta());
    if (autoClose && m_secondsLeft <= 0) Close();
}

void HouseAdPanel::OnDestroy() {
    // Removed without its close button (a scene change that unloads everything, a shutdown):
    // the ad still ends, unwatched, so that whoever waits for it hears of it.
    if (m_showing) Finish(false);
}

// The single exit for a shown ad. Close, OnDestroy and HouseAdMediation::Hide each check that the
// panel is showing before they call it, so the closing is reported once.
void HouseAdPanel::Finish(bool watched) {
    m_showing = false;
    // The callback is moved out and the state cleared before it is called, so code it reaches
    // already sees a panel that is no longer showing. The explicit null is needed because a
    // moved-from std::function has an unspecified value.
    auto done = std::move(m_onClosed);
    m_onClosed = nullptr;
    m_onClicked = nullptr;
    if (done) done(m_ad, watched);
}

// --- network -------------------------------------------------------------------------------

HouseAdMediation::~HouseAdMediation() {
    // At process exit there is no engine and no panel; otherwise take ours off the screen.
    if (!Engine::TryGet()) return;
    if (HouseAdPanel* p = m_panel.Get()) {
        // With the callbacks and m_showing cleared first, OnDestroy finds nothing to report and
        // does not call back into a network that is being destroyed.
        p->m_onClosed = nullptr;
        p->m_onClicked = nullptr;
        p->m_showing = false;
        p->Owner().GetWorld().Destroy(p->Owner());
    }
}

void HouseAdMediation::SetSettings(Ref<HouseAdSettings> settings) {
    m_settings = settings;
    if (HouseAdSettings* s = settings.Get())
        for (const std::string& p : s->Problems())
            log::Warning("House ad settings '" + s->GetName() + "': " + p +
                         "; the value is clamped into range");
}

// Returns a reference into the asset itself, or to the shared defaults when none is set, so edits
// to the asset show at the next read. Callers fetch it again in each queued callback instead of
// keeping it.
const HouseAdValues& HouseAdMediation::Values() const {
    static const HouseAdValues defaults;
    const HouseAdSettings* s = m_settings.Get();
    return s ? static_cast<const HouseAdValues&>(*s) : defaults;
}

bool IsAdvertisingIdFormat(const std::string& id) {
    if (id.size() != 36) return false;
    for (std::size_t i = 0; i < id.size(); ++i) {
        // The dashes split 32 hex digits into groups of 8, 4, 4, 4 and 12, which puts them at
        // indexes 8, 13, 18 and 23 of the 36 characters.
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // The cast matters because isxdigit is undefined for negative values, which a plain char
        // outside ASCII can have.
        if (dash ? id[i] != '-' : !std::isxdigit(static_cast<unsigned char>(id[i]))) return false;
    }
    return true;
}

void HouseAdMediation::SetTestDeviceAdvertisingIds(std::vector<std::string> ids) {
    // The new list replaces the old one; an empty list, or one with only malformed ids, leaves no
    // test devices.
    m_testDevices.clear();
    for (std::string& id : ids) {
        if (!IsAdvertisingIdFormat(id)) {
            log::Warning("House ads: test-device id '" + id +
                         "' is not a 36-character hyphenated GUID; ignored");
            continue;
        }
        m_testDevices.push_back(std::move(id));
    }
}

void HouseAdMediation::Verbose(const std::string& text) const {
    if (m_verbose) log::Info("House ads: " + text);
}

void HouseAdMediation::Later(double seconds, std::function<void()> work) {
    SdkEventPump::EnsureRunning();
    // The work may capture a bare `this` because the lifetime token is checked just before it
    // runs.
    SdkDispatcher::Instance().PostAfter(seconds, [alive = Lifetime(), work = std::move(work)] {
        if (!alive.expired()) work();
    });
}

AdInfo HouseAdMediation::Info(AdFormat format, const std::string& adUnitId,
                              const std::string& placement) const {
    const HouseAdValues& v = Values();
    AdInfo info;
    info.format = format;
    info.adUnitId = adUnitId;
    info.networkName = v.networkName;
    info.placement = placement;
    info.revenue = v.revenuePerImpression > 0 ? v.revenuePerImpression : 0.0;
    return info;
}

// Looks up without inserting, unlike m_units[...], so asking about an unknown unit creates no
// entry. The pointer is null for such a unit.
const HouseAdMediation::Unit* HouseAdMediation::Find(AdFormat format, const std::string& adUnitId) const {
    auto it = m_units.find({format, adUnitId});
    return it == m_units.end() ? nullptr : &it->second;
}

void HouseAdMediation::Initialize() {
    if (m_init != Init::NotStarted) {
        Verbose("Initialize called again; ignored");
        return;
    }
    if (m_key.empty()) log::Warning("House ads: Initialize without an SDK key");
    m_init = Init::Starting;
    Verbose("initialising");
    // The delay is fixed now, but the other values are read when the callback runs, so settings
    // changed in between still count.
    Later(Seconds(Values().initDelay), [this] {
        const HouseAdValues& v = Values();
        m_init = Init::Done;
        m_config.consentDialogState = v.consentDialogState;
        m_config.countryCode = v.countryCode;
        // Decided once, here: test-device ids set after this point do not change testMode.
        m_config.testMode = !m_testDevices.empty();
        Verbose("initialised");
        for (auto& [key, unit] : m_units)
            if (unit.waitingForInit) {
                // Only the waiting flag is cleared; `loading` stays true because FinishLoad
                // ignores a unit without it.
                unit.waitingForInit = false;
                StartLoad(key.first, key.second);
            }
        // Raised last, so listeners find the state Done, the configuration filled in and the
        // waiting loads started.
        initialized.Raise(m_config);
    });
}

void HouseAdMediation::ShowMediationDebugger() {
    std::string text = "House ads mediation debugger: ";
    text += m_init == Init::Done ? "initialised"
                                 : (m_init == Init::Starting ? "initialising" : "not initialised");
    // Says only whether a key is set, so the key itself stays out of the log. This report is
    // logged even when verbose logging is off.
    text += m_key.empty() ? ", no SDK key" : ", SDK key set";
    text += ", " + std::to_string(m_testDevices.size()) + " test device(s)";
    for (const auto& [key, unit] : m_units) {
        text += "; " + UnitName(key.first, key.second) + ": ";
        text += unit.ready ? "ready" : (unit.loading ? "loading" : "empty");
    }
    log::Info(text);
}

void HouseAdMediation::Load(AdFormat format, const std::string& adUnitId) {
    Unit& unit = m_units[{format, adUnitId}];
    if (unit.loading || unit.ready) return;  // one request at a time; a waiting ad is kept
    if (m_init == Init::NotStarted) {
        Verbose("load of " + UnitName(format, adUnitId) + " before Initialize");
        // The unit is not marked as loading here, so the same load can be requested again after
        // Initialize.
        Later(0, [this, format, adUnitId] {
            AdLoadFailure f{
                format, adUnitId, {AdErrorCode::NotInitialized, "house ads: Initialize was not called"}};
            Events(format).loadFailed.Raise(f);
        });
        return;
    }
    // Set before the check for a running initialisation, so a second request made while the first
    // is waiting is dropped as well.
    unit.loading = true;
    if (m_init == Init::Starting) {
        unit.waitingForInit = true;
        return;
    }
    StartLoad(format, adUnitId);
}

void HouseAdMediation::StartLoad(AdFormat format, const std::string& adUnitId) {
    Verbose("loading " + UnitName(format, adUnitId));
    // For a load that waited for initialisation, loadDelay starts counting only once that has
    // completed.
    Later(Seconds(Values().loadDelay), [this, format, adUnitId] { FinishLoad(format, adUnitId); });
}

void HouseAdMediation::FinishLoad(AdFormat format, const std::string& adUnitId) {
    Unit& unit = m_units[{format, adUnitId}];
    if (!unit.loading) return;
    // Cleared before any event is raised, so a loadFailed listener can call Load again at once.
    unit.loading = false;
    const HouseAdValues& v = Values();
    // Without an engine there is no generator: a failure chance below 1 then does not fail, and a
    // fill chance above 0 fills.
    Random* rng = Engine::TryGet() ? &Engine::Get().GetRandom() : nullptr;
    const float failure = Chance(v.failureRate), fill = Chance(v.fillRate);
    AdError error;
    // Failure is settled first and fill is a second, separate draw. With failureRate 0.2 and
    // fillRate 0.5, about 20% of loads fail, 40% find no ad and 40% succeed. Chances of exactly 0
    // or 1 take no draw, so they leave the engine's random sequence untouched.
    if (failure >= 1 || (failure > 0 && rng && rng->Value() < failure)) {
        error = {AdErrorCode::NetworkFailure, "house ads: network failure"};
    } else if (fill <= 0 || (fill < 1 && rng && rng->Value() >= fill)) {
        error = {AdErrorCode::NoFill, "house ads: no ad to fill the request"};
    }
    if (error.code != AdErrorCode::None) {
        Verbose("load of " + UnitName(format, adUnitId) + " failed: " + error.message);
        Events(format).loadFailed.Raise(AdLoadFailure{format, adUnitId, error});
        return;
    }
    unit.ready = true;
    Verbose(UnitName(format, adUnitId) + " loaded");
    Events(format).loaded.Raise(Info(format, adUnitId));
}

bool HouseAdMediation::IsReady(AdFormat format, const std::string& adUnitId) const {
    const Unit* unit = Find(format, adUnitId);
    return unit && unit->ready;
}

HouseAdPanel* HouseAdMediation::Panel() const {
    HouseAdPanel* p = m_panel.Get();
    // A panel that has finished may still exist until its object is destroyed; it counts as gone,
    // so it does not block the next ad.
    return p && p->IsShowing() ? p : nullptr;
}

void HouseAdMediation::Show(AdFormat format, const std::string& adUnitId, const std::string& placement) {
    if (format == AdFormat::Banner) {
        // A banner only has its flag set: no panel opens, no events are raised, and neither a
        // finished load nor CreateBanner is required.
        m_units[{format, adUnitId}].bannerVisible = true;
        Verbose("showing banner '" + adUnitId + "'");
        return;
    }
    AdInfo info = Info(format, adUnitId, placement);
    auto fail = [&](AdErrorCode code) {
        Verbose("cannot show " + UnitName(format, adUnitId) + ": " + ToString(code));
        // The queued work copies `info` and `code`, since it runs after Show has returned and its
        // locals are gone.
        Later(0, [this, info, code] {
            Events(info.format).displayFailed.Raise(AdDisplayFailure{info, {code, ToString(code)}});
        });
    };
    Unit& unit = m_units[{format, adUnitId}];
    Engine* engine = Engine::TryGet();
    // The first check that fails decides the error: a unit that is not ready while another ad is
    // on screen gives AlreadyShowing, not NotReady.
    if (m_init != Init::Done) return fail(AdErrorCode::NotInitialized);
    if (Panel()) return fail(AdErrorCode::AlreadyShowing);
    if (!unit.ready) return fail(AdErrorCode::NotReady);
    if (!engine) return fail(AdErrorCode::Internal);

    // Spent only after all checks have passed, so a refused Show keeps the loaded ad, while a
    // shown one needs a new Load.
    unit.ready = false;
    World& world = engine->GetWorld();
    SceneObject& object = world.CreateObject("HouseAdPanel");
    world.KeepAcrossLoads(object);  // an ad on screen outlives the scene it was asked for in
    HouseAdPanel& panel = object.AddComponent<HouseAdPanel>();
    const HouseAdValues& v = Values();
    panel.m_ad = info;
    panel.m_secondsLeft = Seconds(v.closeDelay);
    panel.m_showing = true;
    panel.autoClose = v.autoCloseWhenHeadless && engine->IsHeadless();
    panel.m_onClosed = [alive = Lifetime(), this](const AdInfo& ad, bool watched) {
        if (!alive.expired()) Closed(ad, watched);
    };
    panel.m_onClicked = [alive = Lifetime(), this](const AdInfo& ad) {
        if (alive.expired()) return;
        Later(0, [this, ad] { Events(ad.format).clicked.Raise(ad); });
    };
    m_panel = &panel;
    Verbose("showing " + UnitName(format, adUnitId));
    Later(0, [this, info] {
        // Both reports go out in one callback, displayed first, and use the info copied when Show
        // was called.
        Events(info.format).displayed.Raise(info);
        ImpressionReport report;
        report.ad = info;
        report.revenue = info.revenue;
        report.countryCode = m_config.countryCode;
        impressions.Raise(report);
    });
}

void HouseAdMediation::Closed(const AdInfo& ad, bool watched) {
    m_panel = nullptr;
    Verbose(UnitName(ad.format, ad.adUnitId) + (watched ? " closed" : " closed before the end"));
    // For a rewarded ad watched to the end the reward is raised before hidden, so a listener that
    // acts on hidden already knows of it. Closing early raises hidden alone.
    Later(0, [this, ad, watched] {
        if (ad.format == AdFormat::Rewarded && watched) {
            const HouseAdValues& v = Values();
            Events(ad.format).rewardReceived.Raise(AdReward{ad, v.rewardLabel, std::max(0, v.rewardAmount)});
        }
        Events(ad.format).hidden.Raise(ad);
    });
}

void HouseAdMediation::Hide(AdFormat format, const std::string& adUnitId) {
    if (format == AdFormat::Banner) {
        m_units[{format, adUnitId}].bannerVisible = false;
        Verbose("hiding banner '" + adUnitId + "'");
        return;
    }
    HouseAdPanel* p = Panel();
    // A request that names another format or unit leaves the current panel alone.
    if (!p || p->Format() != format || p->AdUnitId() != adUnitId) return;
    // Hiding skips the countdown and counts as unwatched, so a rewarded ad hidden this way gives
    // no reward.
    p->Finish(false);
    p->Owner().GetWorld().Destroy(p->Owner());
}

void HouseAdMediation::CreateBanner(const std::string& adUnitId, BannerPosition position) {
    Unit& unit = m_units[{AdFormat::Banner, adUnitId}];
    unit.bannerCreated = true;
    unit.position = position;
    // Creating a banner loads it but does not make it visible; that takes Show.
    Load(AdFormat::Banner, adUnitId);
}

void HouseAdMediation::SetBannerPosition(const std::string& adUnitId, BannerPosition position) {
    // Creates the entry if needed. CreateBanner overwrites a position set earlier but keeps a
    // background colour.
    m_units[{AdFormat::Banner, adUnitId}].position = position;
}

void HouseAdMediation::SetBannerBackgroundColor(const std::string& adUnitId, Color color) {
    m_units[{AdFormat::Banner, adUnitId}].background = color;
}

bool HouseAdMediation::IsBannerVisible(const std::string& adUnitId) const {
    const Unit* unit = Find(AdFormat::Banner, adUnitId);
    return unit && unit->bannerVisible;
}

BannerPosition HouseAdMediation::BannerPositionOf(const std::string& adUnitId) const {
    const Unit* unit = Find(AdFormat::Banner, adUnitId);
    // An unknown unit gives the same position a new Unit starts with.
    return unit ? unit->position : BannerPosition::BottomCenter;
}

Color HouseAdMediation::BannerBackgroundColor(const std::string& adUnitId) const {
    const Unit* unit = Find(AdFormat::Banner, adUnitId);
    return unit ? unit->background : Color::Clear();
}

}  // namespace engine
