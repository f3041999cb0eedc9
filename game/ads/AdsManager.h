#pragma once
// The game's one way to the ad-mediation SDK (engine::sdk::Ads()): initialisation, the
// interstitial (and, when set up, rewarded) ad kept loaded, the game's own frequency rules for
// interstitials, and a completion callback taking one bool for every show request.
//
// Everything is static except the frame hook: the manager's scene object lives in the start-up
// scene and goes with it, and the statics and SDK handlers keep working after that.
//
// Callback contract: ShowInterstitial and ShowRewarded call their callback once per request,
// unless a later request replaces it first: at once with false when no ad is shown, or later
// from the SDK's end event of the shown ad (interstitials: true, failures to display included).
//
// Loads: the LOADING_* flags are set when a load is asked for and cleared by every SDK event of
// that kind; they gate only the frame hook's loads. A failed load is retried after 1, 2, 4 ...
// seconds of real time (at most 60; back to 1 after a load succeeds), on the SDK dispatcher's
// clock, which outlives scenes. A failed load while an interstitial is on screen leaves that
// ad's callback waiting for the ad's own end.
//
// Without a usable "Ad Units Holder" Initialize sets up nothing (one error is logged) and every
// show request calls back false at once.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Core.h"
#include "platform/sdk/AdMediation.h"

namespace game {

class AdUnitsHolder;

class AdsManager : public engine::Component {
    ENGINE_COMPONENT(AdsManager, engine::Component)
public:
    using Completion = std::function<void(bool)>;
    using InitializedCallback = std::function<void(const engine::AdConfiguration&)>;

    static constexpr const char* kObjectName = "AdsManager";
    static constexpr const char* kAdsPlayedKey = "AdsPlayed";
    static constexpr double kFirstRetrySeconds = 1.0;
    static constexpr double kMaxRetrySeconds = 60.0;

    /// The one manager component (empty once the start-up scene is gone).
    static engine::Ref<AdsManager> instance;
    /// Pending completion callbacks; a no-op when none is pending.
    static Completion InterstitialClosed;
    static Completion RewardedClosed;
    /// Real seconds since the start at which the last interstitial was shown; 0 at start.
    static float LAST_INTERSTITIAL_TIME;
    /// Interstitial requests declined by the rules since the last one shown.
    static std::int32_t INTERSTITIAL_CALLS;
    static bool LOADING_INTERSTITIAL_AD;
    static bool LOADING_REWARDED_AD;

    // --- configuration, read from AdUnitsHolder::Instance() at every use (0 / empty without it) ---
    static std::int32_t AD_FREQUENCY_SECONDS();
    static std::int32_t CALLS_DECLINED_TO_SHOW_INTERSTITIAL();
    static std::int32_t LIMIT_REWARDED_PER_SESSION();
    static std::int32_t INTERSTITIAL_SKIPS();
    static bool testPhase();
    static std::string key();
    static std::string banner();
    static std::string interstitial();
    static std::string rewarded();

    /// Every ShowInterstitial call of the installation ("AdsPlayed" in the store; 0 when absent).
    static std::int32_t adsPlayed();

    // --- operations ---
    /// Creates the manager in the active scene and starts the SDK; does nothing while a manager lives.
    static void Initialize();
    static bool IsInitialized();
    /// If the SDK is not initialised yet, subscribes `callback` to its initialised event and returns
    /// the subscription's id; otherwise calls it at once with a configuration that carries only the
    /// consent-dialog state, and returns 0.
    static std::uint64_t RegisterOnInitialized(InitializedCallback callback);
    static void UnregisterOnInitialized(std::uint64_t id);
    static bool IsInterstitialLoaded();
    static bool IsRewardedLoaded();
    /// The frequency rules: skips first, then the declined count, then the time since the last one.
    static bool CanShowInterstitial();
    static bool CanShowRewarded();
    /// `callback` may be empty; `forceShow` bypasses the frequency rules (not readiness).
    static void ShowInterstitial(Completion callback, bool forceShow);
    static void ShowRewarded(Completion callback);
    static void ShowBanner(engine::BannerPosition position);
    static void HideBanner();

    // Set-up of each format. Initialize sets up interstitials once the SDK is ready; the game
    // calls the other two nowhere.
    static void InitializeBannerAds();
    static void InitializeInterstitialAds();
    static void InitializeRewardedAds();

    /// Back to the state of a fresh run: no manager, no subscriptions, no pending callbacks or
    /// retries, counters at 0 (tests, and a new engine in the same process).
    static void ResetState();

    void OnFrame() override;

    static void Describe(engine::TypeBuilder<AdsManager>& t);

private:
    static void LoadInterstitial();
    static void LoadRewarded();
    static void TriggerInterstitialEvent();
    static void TriggerRewardedEvent(bool success);
    static void RetryLater(engine::AdFormat format);
    static void OnSdkInitialized(const engine::AdConfiguration& config);

    // SDK event handlers.
    static void OnInterstitialLoadedEvent(const engine::AdInfo& ad);
    static void OnInterstitialFailedEvent(const engine::AdLoadFailure& failure);
    static void InterstitialFailedToDisplayEvent(const engine::AdDisplayFailure& failure);
    static void OnInterstitialDismissedEvent(const engine::AdInfo& ad);
    static void OnInterstitialDisplayedEvent(const engine::AdInfo& ad);
    static void OnInterstitialClickedEvent(const engine::AdInfo& ad);
    static void OnRewardedAdLoadedEvent(const engine::AdInfo& ad);
    static void OnRewardedAdFailedEvent(const engine::AdLoadFailure& failure);
    static void OnRewardedAdFailedToDisplayEvent(const engine::AdDisplayFailure& failure);
    static void OnRewardedAdDisplayedEvent(const engine::AdInfo& ad);
    static void OnRewardedAdClickedEvent(const engine::AdInfo& ad);
    static void OnRewardedAdDismissedEvent(const engine::AdInfo& ad);
    static void OnRewardedAdReceivedRewardEvent(const engine::AdReward& reward);
};

}  // namespace game
