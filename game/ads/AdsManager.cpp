/*
 * Runs the game's ad requests against the installed mediation SDK and turns the SDK's events into
 * completion callbacks. Initialize configures the SDK; its initialised event subscribes the
 * interstitial handlers and starts the first load. A show request either hands a ready ad to the
 * SDK, leaving its callback in a static slot until an end event, or asks for a load and answers
 * false. Load failures go through RetryLater, whose delayed task runs only while its load count is
 * still current. The subscriptions, retry delays and showing flags sit in one AdsState, reached
 * through Bound so that they follow a change of SDK.
 */
#include "game/ads/AdsManager.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "game/ads/AdUnitsHolder.h"
#include "platform/sdk/Sdk.h"
#include "platform/store/Store.h"

namespace game {

using engine::AdFormat;

ENGINE_DEFINE_TYPE(AdsManager)

namespace {

void NoOp(bool) {}

/// One subscription of a handler to an SDK event list, removed from that SDK while it lives.
struct Subscription {
    // Must be checked before remove is called: remove holds a reference to a list inside the SDK,
    // which dangles once the SDK is gone.
    std::weak_ptr<const void> lifetime;
    std::function<void()> remove;
};

/// What the manager has subscribed to, and the state of its loads, for the whole run.
struct AdsState {
    // Only compared with the current SDK's address, never dereferenced, so it may outlive the
    // object it points to.
    engine::AdMediation* sdk = nullptr;  // the SDK the subscriptions below belong to
    std::weak_ptr<const void> sdkLifetime;
    std::vector<Subscription> subscriptions;
    bool initializedSubscribed = false;
    bool interstitialSubscribed = false;
    bool rewardedSubscribed = false;
    // Set before the SDK is asked to show, and cleared when the ad is hidden or fails to display.
    // While it is set, a failed load leaves the pending callback alone.
    bool interstitialShowing = false;  // asked to show, and its end not reported yet
    bool rewardedShowing = false;
    double interstitialRetry = AdsManager::kFirstRetrySeconds;  // delay of the next retry
    double rewardedRetry = AdsManager::kFirstRetrySeconds;
    // Raised by each load and each scheduled retry. A retry scheduled at count 5 runs only if the
    // count is still 5; a load in between makes it 6 and the retry does nothing.
    std::uint64_t interstitialLoads = 0;  // a scheduled retry runs only if no load came since
    std::uint64_t rewardedLoads = 0;
};

AdsState& State() {
    static AdsState state;
    return state;
}

engine::AdMediation& Sdk() { return engine::sdk::Ads(); }

/// Makes the subscriptions refer to the installed SDK: those of an SDK that was replaced are
/// dropped (removed from it while it still lives).
AdsState& Bound() {
    AdsState& s = State();
    engine::AdMediation& sdk = Sdk();
    // The address alone is not enough: a new SDK may be allocated where the old one was, and only
    // the expired lifetime tells them apart.
    if (s.sdk == &sdk && !s.sdkLifetime.expired()) return s;
    for (Subscription& sub : s.subscriptions)
        if (!sub.lifetime.expired()) sub.remove();
    s.subscriptions.clear();
    // With the flags down, the next set-up call subscribes the handlers to the new SDK. The load
    // counts and retry delays are kept, so a retry already scheduled stays comparable.
    s.initializedSubscribed = s.interstitialSubscribed = s.rewardedSubscribed = false;
    s.interstitialShowing = s.rewardedShowing = false;
    s.sdk = &sdk;
    s.sdkLifetime = sdk.Lifetime();
    return s;
}

template <class Arg>
void Subscribe(engine::CallbackList<Arg>& list, void (*handler)(Arg)) {
    // Bound comes first because it may clear the subscription list; the new entry has to be added
    // after that. The list passed in must belong to the current SDK, since its lifetime guards the
    // removal.
    AdsState& s = Bound();
    const auto id = list.Add(handler);
    s.subscriptions.push_back({s.sdkLifetime, [&list, id] { list.Remove(id); }});
}

/// Empties the slot before calling, so that a callback that asks for the next ad keeps its own.
void Complete(AdsManager::Completion& slot, bool value) {
    // The slot holds NoOp afterwards, so a second end event for the same ad calls nothing the
    // requester gave.
    AdsManager::Completion callback = std::exchange(slot, NoOp);
    callback(value);
}

// Falls back to 0 when no engine is running.
float Now() {
    engine::Engine* current = engine::Engine::TryGet();
    return current ? current->GetTime().RealSinceStart() : 0.0f;
}

const AdUnitsHolder* Units() { return AdUnitsHolder::Instance(); }

}  // namespace

engine::Ref<AdsManager> AdsManager::instance;
AdsManager::Completion AdsManager::InterstitialClosed = NoOp;
AdsManager::Completion AdsManager::RewardedClosed = NoOp;
float AdsManager::LAST_INTERSTITIAL_TIME = 0;
std::int32_t AdsManager::INTERSTITIAL_CALLS = 0;
bool AdsManager::LOADING_INTERSTITIAL_AD = false;
bool AdsManager::LOADING_REWARDED_AD = false;

void AdsManager::Describe(engine::TypeBuilder<AdsManager>&) {}

// --- configuration ---

std::int32_t AdsManager::AD_FREQUENCY_SECONDS() { return Units() ? Units()->AD_FREQUENCY_SECONDS : 0; }
std::int32_t AdsManager::CALLS_DECLINED_TO_SHOW_INTERSTITIAL() {
    return Units() ? Units()->CALLS_DECLINED_TO_SHOW_INTERSTITIAL : 0;
}
std::int32_t AdsManager::LIMIT_REWARDED_PER_SESSION() {
    return Units() ? Units()->LIMIT_REWARDED_PER_SESSION : 0;
}
std::int32_t AdsManager::INTERSTITIAL_SKIPS() { return Units() ? Units()->INTERSTITIAL_SKIPS : 0; }
bool AdsManager::testPhase() { return Units() && Units()->testingMode; }
std::string AdsManager::key() { return Units() ? Units()->KeyID() : std::string(); }
std::string AdsManager::banner() { return Units() ? Units()->BannerID() : std::string(); }
std::string AdsManager::interstitial() { return Units() ? Units()->InterstitialID() : std::string(); }
std::string AdsManager::rewarded() { return Units() ? Units()->RewardedID() : std::string(); }

std::int32_t AdsManager::adsPlayed() { return engine::Store::Default().GetInt(kAdsPlayedKey, 0); }

// --- start-up ---

void AdsManager::Initialize() {
    // The reference empties when the start-up scene goes, so a later call creates a new component.
    // The subscription flag in AdsState then keeps the handlers from being added twice.
    if (instance.Get()) return;
    const AdUnitsHolder* units = Units();
    if (!units) return;  // the asset store has logged why; every show request answers false
    engine::Engine& engine = engine::Engine::Get();
    instance = &engine.GetWorld().CreateObject(kObjectName).AddComponent<AdsManager>();

    engine::AdMediation& sdk = Sdk();
    AdsState& s = Bound();
    std::string set = "AdsManager: SDK key " + AdUnitsHolder::Abbreviated(units->KeyID());
    if (units->testingMode) {
        // The test device, like the key below, is handed over before the SDK is initialised.
        sdk.SetTestDeviceAdvertisingIds({units->TestDeviceID()});
        set += ", testing mode, test device " + AdUnitsHolder::Abbreviated(units->TestDeviceID());
    }
    engine::log::Info(set);
    sdk.SetSdkKey(units->KeyID());
    sdk.Initialize();
    sdk.SetVerboseLogging(true);
    // Subscribing after sdk.Initialize misses nothing: if the SDK is already initialised by then,
    // the handler is called directly.
    if (!s.initializedSubscribed) {
        s.initializedSubscribed = true;
        Subscribe(sdk.initialized, &AdsManager::OnSdkInitialized);
        // An SDK initialised under an earlier engine of this process reports it no more.
        if (sdk.IsInitialized()) OnSdkInitialized(sdk.Configuration());
    }
    engine::sdk::Analytics().SubscribeToAdImpressions(sdk);
}

// The first interstitial load waits for this point, when the ad handlers are also put in place.
void AdsManager::OnSdkInitialized(const engine::AdConfiguration&) {
    if (testPhase()) Sdk().ShowMediationDebugger();
    InitializeInterstitialAds();
    engine::log::Info("OnSdkInitializedEvent");
}

bool AdsManager::IsInitialized() { return Sdk().IsInitialized(); }

std::uint64_t AdsManager::RegisterOnInitialized(InitializedCallback callback) {
    engine::AdMediation& sdk = Sdk();
    // This subscription is not recorded in AdsState, so ResetState and a rebind do not remove it;
    // the caller does, with the returned id.
    if (!sdk.IsInitialized()) return sdk.initialized.Add(std::move(callback));
    engine::AdConfiguration config;
    config.consentDialogState = sdk.Configuration().consentDialogState;
    callback(config);
    return 0;
}

void AdsManager::UnregisterOnInitialized(std::uint64_t id) {
    // 0 is what RegisterOnInitialized returns when it has called back at once, so there is nothing
    // to remove.
    if (id != 0) Sdk().initialized.Remove(id);
}

void AdsManager::InitializeInterstitialAds() {
    AdsState& s = Bound();
    // Repeated calls subscribe once but still start a load. The handlers go in before the load, so
    // that its result cannot arrive unheard.
    if (!s.interstitialSubscribed) {
        s.interstitialSubscribed = true;
        engine::AdEvents& events = Sdk().interstitialEvents;
        Subscribe(events.loaded, &AdsManager::OnInterstitialLoadedEvent);
        Subscribe(events.loadFailed, &AdsManager::OnInterstitialFailedEvent);
        Subscribe(events.displayFailed, &AdsManager::InterstitialFailedToDisplayEvent);
        Subscribe(events.hidden, &AdsManager::OnInterstitialDismissedEvent);
        Subscribe(events.displayed, &AdsManager::OnInterstitialDisplayedEvent);
        Subscribe(events.clicked, &AdsManager::OnInterstitialClickedEvent);
    }
    LoadInterstitial();
}

void AdsManager::InitializeRewardedAds() {
    AdsState& s = Bound();
    if (!s.rewardedSubscribed) {
        s.rewardedSubscribed = true;
        engine::AdEvents& events = Sdk().rewardedEvents;
        Subscribe(events.loaded, &AdsManager::OnRewardedAdLoadedEvent);
        Subscribe(events.loadFailed, &AdsManager::OnRewardedAdFailedEvent);
        Subscribe(events.displayFailed, &AdsManager::OnRewardedAdFailedToDisplayEvent);
        Subscribe(events.displayed, &AdsManager::OnRewardedAdDisplayedEvent);
        Subscribe(events.clicked, &AdsManager::OnRewardedAdClickedEvent);
        Subscribe(events.hidden, &AdsManager::OnRewardedAdDismissedEvent);
        Subscribe(events.rewardReceived, &AdsManager::OnRewardedAdReceivedRewardEvent);
    }
    LoadRewarded();
}

void AdsManager::InitializeBannerAds() {
    if (!Units()) return;
    engine::AdMediation& sdk = Sdk();
    sdk.CreateBanner(banner(), engine::BannerPosition::BottomCenter);
    sdk.SetBannerBackgroundColor(banner(), engine::Color{1, 1, 1, 0});
}

// --- loads ---

void AdsManager::OnFrame() {
    // Runs every frame, so the flag is what keeps one missing ad from causing a request per frame.
    // It also stays set while a retry is waiting.
    if (!IsInterstitialLoaded() && !LOADING_INTERSTITIAL_AD) LoadInterstitial();
    if (!IsRewardedLoaded() && !LOADING_REWARDED_AD) LoadRewarded();
}

void AdsManager::LoadInterstitial() {
    if (!Units()) return;
    // Set before the SDK call, so that a result reported during the call can still clear it.
    LOADING_INTERSTITIAL_AD = true;
    ++Bound().interstitialLoads;  // supersedes a scheduled retry
    Sdk().LoadInterstitial(interstitial());
}

void AdsManager::LoadRewarded() {
    if (!Units()) return;
    LOADING_REWARDED_AD = true;
    ++Bound().rewardedLoads;
    Sdk().LoadRewarded(rewarded());
}

// Schedules the next load of one format and doubles its delay. Successive failures wait 1, 2, 4,
// 8, 16, 32 and then 60 seconds, as 64 is cut to the maximum; a successful load sets the delay
// back to 1.
void AdsManager::RetryLater(AdFormat format) {
    AdsState& s = Bound();
    const bool interstitialAd = format == AdFormat::Interstitial;
    double& delay = interstitialAd ? s.interstitialRetry : s.rewardedRetry;
    std::uint64_t& loads = interstitialAd ? s.interstitialLoads : s.rewardedLoads;
    // The retry counts as the requested load: the frame hook does not ask for another meanwhile.
    (interstitialAd ? LOADING_INTERSTITIAL_AD : LOADING_REWARDED_AD) = true;
    // Raising the count also cancels an earlier retry of this format, so at most one is live.
    const std::uint64_t expected = ++loads;
    const double wait = delay;
    delay = std::min(delay * 2, kMaxRetrySeconds);
    engine::SdkEventPump::EnsureRunning();
    // The task captures only values and reads the state when it runs, so it depends on no scene
    // object.
    engine::SdkDispatcher::Instance().PostAfter(wait, [interstitialAd, expected] {
        const AdsState& now = State();
        if ((interstitialAd ? now.interstitialLoads : now.rewardedLoads) != expected) return;
        interstitialAd ? LoadInterstitial() : LoadRewarded();
    });
}

bool AdsManager::IsInterstitialLoaded() { return Units() && Sdk().IsInterstitialReady(interstitial()); }
bool AdsManager::IsRewardedLoaded() { return Units() && Sdk().IsRewardedReady(rewarded()); }

// --- showing ---

bool AdsManager::CanShowInterstitial() {
    const float now = Now();
    // With 2 skips, the requests made at counts 0 and 1 are refused and the third goes on to the
    // other rules.
    if (adsPlayed() < INTERSTITIAL_SKIPS()) return false;
    // With a limit of 3, three refusals let the fourth request through whatever the time. A limit
    // of 0 passes here at once, so the time rule is never reached.
    if (INTERSTITIAL_CALLS >= CALLS_DECLINED_TO_SHOW_INTERSTITIAL()) return true;
    // With a frequency of 60, an ad shown at 100 seconds allows the next from 160. As the last
    // time starts at 0, the first one waits until 60 seconds after the start.
    return now >= LAST_INTERSTITIAL_TIME + static_cast<float>(AD_FREQUENCY_SECONDS());
}

bool AdsManager::CanShowRewarded() { return IsRewardedLoaded() && LIMIT_REWARDED_PER_SESSION() != 0; }

void AdsManager::ShowInterstitial(Completion callback, bool forceShow) {
    if (!callback) callback = NoOp;
    if (!Units()) {
        callback(false);
        return;
    }
    // Decided before the stored count goes up, because the skip rule compares the number of
    // earlier requests.
    const bool allowed = CanShowInterstitial();
    const bool ready = IsInterstitialLoaded();
    engine::Store::Default().SetInt(kAdsPlayedKey, adsPlayed() + 1);
    // The callback and the showing flag are in place before the SDK is called, so an end event
    // reported during that call finds them.
    InterstitialClosed = std::move(callback);
    if (ready && (allowed || forceShow)) {
        Bound().interstitialShowing = true;
        Sdk().ShowInterstitial(interstitial());
        LAST_INTERSTITIAL_TIME = Now();
        INTERSTITIAL_CALLS = 0;
        return;
    }
    // Counts only refusals by the rules, skipped requests included. A request that was allowed but
    // found no ad ready does not count.
    if (!allowed) ++INTERSTITIAL_CALLS;
    LoadInterstitial();
    Complete(InterstitialClosed, false);
}

void AdsManager::ShowRewarded(Completion callback) {
    if (!callback) callback = NoOp;
    if (!Units()) {
        callback(false);
        return;
    }
    const bool allowed = CanShowRewarded();
    // Replaces any callback still pending, which is then never called.
    RewardedClosed = std::move(callback);
    if (allowed) {
        Bound().rewardedShowing = true;
        Sdk().ShowRewarded(rewarded());
        return;
    }
    LoadRewarded();
    Complete(RewardedClosed, false);
}

void AdsManager::ShowBanner(engine::BannerPosition position) {
    if (!Units()) return;
    // Overrides the bottom-centre position given when the banner was created.
    Sdk().SetBannerPosition(banner(), position);
    Sdk().ShowBanner(banner());
}

void AdsManager::HideBanner() {
    if (Units()) Sdk().HideBanner(banner());
}

// Asks for the next ad before calling back, so the load is already under way when the game
// continues.
void AdsManager::TriggerInterstitialEvent() {
    LoadInterstitial();
    Complete(InterstitialClosed, true);
}

void AdsManager::TriggerRewardedEvent(bool success) {
    LoadRewarded();
    Complete(RewardedClosed, success);
}

// --- SDK events ---

void AdsManager::OnInterstitialLoadedEvent(const engine::AdInfo&) {
    LOADING_INTERSTITIAL_AD = false;
    Bound().interstitialRetry = kFirstRetrySeconds;
}

void AdsManager::OnInterstitialFailedEvent(const engine::AdLoadFailure&) {
    LOADING_INTERSTITIAL_AD = false;
    // Scheduled before the callback runs: if the callback asks for a load itself, that load raises
    // the count and this retry lapses. The loading flag cleared above is set again here.
    RetryLater(AdFormat::Interstitial);
    // An ad on screen ends with its own event; its callback waits for that.
    if (!Bound().interstitialShowing) Complete(InterstitialClosed, true);
}

void AdsManager::InterstitialFailedToDisplayEvent(const engine::AdDisplayFailure&) {
    LOADING_INTERSTITIAL_AD = false;
    Bound().interstitialShowing = false;
    TriggerInterstitialEvent();
}

void AdsManager::OnInterstitialDismissedEvent(const engine::AdInfo&) {
    LOADING_INTERSTITIAL_AD = false;
    // Cleared before the callback runs; a callback that shows another ad sets the flag anew, and
    // clearing it afterwards would wipe that.
    Bound().interstitialShowing = false;
    TriggerInterstitialEvent();
}

void AdsManager::OnInterstitialDisplayedEvent(const engine::AdInfo&) { LOADING_INTERSTITIAL_AD = false; }
void AdsManager::OnInterstitialClickedEvent(const engine::AdInfo&) { LOADING_INTERSTITIAL_AD = false; }

void AdsManager::OnRewardedAdLoadedEvent(const engine::AdInfo&) {
    LOADING_REWARDED_AD = false;
    Bound().rewardedRetry = kFirstRetrySeconds;
}

void AdsManager::OnRewardedAdFailedEvent(const engine::AdLoadFailure&) {
    LOADING_REWARDED_AD = false;
    RetryLater(AdFormat::Rewarded);
    if (!Bound().rewardedShowing) Complete(RewardedClosed, false);
}

void AdsManager::OnRewardedAdFailedToDisplayEvent(const engine::AdDisplayFailure&) {
    LOADING_REWARDED_AD = false;
    Bound().rewardedShowing = false;
    TriggerRewardedEvent(false);
}

void AdsManager::OnRewardedAdDisplayedEvent(const engine::AdInfo&) { LOADING_REWARDED_AD = false; }
void AdsManager::OnRewardedAdClickedEvent(const engine::AdInfo&) { LOADING_REWARDED_AD = false; }

// When the reward event came first, the callback has already had true and this false reaches only
// NoOp. Closed without a reward, the ad answers false.
void AdsManager::OnRewardedAdDismissedEvent(const engine::AdInfo&) {
    LOADING_REWARDED_AD = false;
    Bound().rewardedShowing = false;
    TriggerRewardedEvent(false);
}

// The showing flag stays set here, as the ad ends with its hidden or display-failed event.
void AdsManager::OnRewardedAdReceivedRewardEvent(const engine::AdReward&) {
    LOADING_REWARDED_AD = false;
    TriggerRewardedEvent(true);
}

// --- tests ---

void AdsManager::ResetState() {
    // Uses State rather than Bound, so resetting neither fetches the SDK nor binds to it.
    AdsState& s = State();
    for (Subscription& sub : s.subscriptions)
        if (!sub.lifetime.expired()) sub.remove();
    // The counts go on from their old values: starting again at 0 could let a later load reach the
    // number an old retry expects and set it off.
    const std::uint64_t interstitialLoads = s.interstitialLoads + 1;  // cancels scheduled retries
    const std::uint64_t rewardedLoads = s.rewardedLoads + 1;
    s = AdsState{};
    s.interstitialLoads = interstitialLoads;
    s.rewardedLoads = rewardedLoads;
    // Destroys the whole scene object that carries the manager, not just the component.
    if (AdsManager* live = instance.Get()) live->Owner().GetWorld().Destroy(live->Owner());
    instance = nullptr;
    InterstitialClosed = NoOp;
    RewardedClosed = NoOp;
    LAST_INTERSTITIAL_TIME = 0;
    INTERSTITIAL_CALLS = 0;
    LOADING_INTERSTITIAL_AD = false;
    LOADING_REWARDED_AD = false;
}

}  // namespace game
