#pragma once
// The ad-mediation SDK as an interface: set-up, initialisation, interstitial, rewarded and banner
// ad units, their events and impression (revenue) reports.
//
// Threads: every call is made on the main thread, and every event is raised on the main thread
// (implementations that hear from other threads queue through SdkDispatcher). An event may be
// raised during a call that causes it only where an implementation says so; the built-in ones
// raise events of their own calls at the earliest in the next pump of the frame.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Events.h"
#include "platform/math/Color.h"

namespace engine {

struct EnumInfo;

enum class AdFormat { Interstitial, Rewarded, Banner };
const char* ToString(AdFormat format);  // "interstitial", "rewarded", "banner"

/// Whether a consent dialog applies to the user, as the SDK found out at initialisation.
enum class ConsentDialogState { Unknown, Applies, DoesNotApply };
const EnumInfo& DescribeEnum(ConsentDialogState);
const char* ToString(ConsentDialogState state);

enum class BannerPosition {
    TopLeft,
    TopCenter,
    TopRight,
    Centered,
    CenterLeft,
    CenterRight,
    BottomLeft,
    BottomCenter,
    BottomRight
};
const char* ToString(BannerPosition position);

enum class AdErrorCode { None, NoFill, NetworkFailure, NotInitialized, NotReady, AlreadyShowing, Internal };
const char* ToString(AdErrorCode code);

/// What the SDK reports when it is initialised.
struct AdConfiguration {
    ConsentDialogState consentDialogState = ConsentDialogState::Unknown;
    std::string countryCode;  // two letters, or empty when unknown
    bool testMode = false;    // test devices were given
};

struct AdInfo {
    AdFormat format = AdFormat::Interstitial;
    std::string adUnitId;
    std::string networkName;
    std::string placement;
    double revenue = 0;  // of this impression, in `currency` of the impression report
};

struct AdError {
    AdErrorCode code = AdErrorCode::None;
    std::string message;
};

struct AdLoadFailure {
    AdFormat format = AdFormat::Interstitial;
    std::string adUnitId;
    AdError error;
};

struct AdDisplayFailure {
    AdInfo ad;
    AdError error;
};

struct AdReward {
    AdInfo ad;
    std::string label;
    int amount = 0;
};

/// One shown ad and what it earned.
struct ImpressionReport {
    AdInfo ad;
    double revenue = 0;
    std::string currency = "USD";
    std::string precision = "estimated";
    std::string countryCode;
};

/// The events of one ad format. Full-screen ads report displayed, then hidden (or display
/// failed); rewarded ads also report the reward, before hidden.
struct AdEvents {
    CallbackList<const AdInfo&> loaded;
    CallbackList<const AdLoadFailure&> loadFailed;
    CallbackList<const AdInfo&> displayed;
    CallbackList<const AdDisplayFailure&> displayFailed;
    CallbackList<const AdInfo&> clicked;
    CallbackList<const AdInfo&> hidden;
    CallbackList<const AdReward&> rewardReceived;  // rewarded ads only
};

class AdMediation {
public:
    AdMediation() = default;
    virtual ~AdMediation();
    AdMediation(const AdMediation&) = delete;
    AdMediation& operator=(const AdMediation&) = delete;

    // --- set-up, before Initialize ---
    virtual void SetSdkKey(std::string key) = 0;
    /// Advertising identifiers of test devices (36-character hyphenated GUIDs).
    virtual void SetTestDeviceAdvertisingIds(std::vector<std::string> ids) = 0;
    virtual void SetVerboseLogging(bool enabled) = 0;

    /// Starts initialisation; `initialized` is raised once it is done.
    virtual void Initialize() = 0;
    virtual bool IsInitialized() const = 0;
    /// The configuration found at initialisation (default values before).
    virtual AdConfiguration Configuration() const = 0;
    /// Opens the SDK's screen that shows the networks and units and their state.
    virtual void ShowMediationDebugger() = 0;

    // --- ad units ---
    /// Requests an ad for the unit; `loaded` or `loadFailed` follows.
    virtual void Load(AdFormat format, const std::string& adUnitId) = 0;
    /// An ad is loaded for the unit and not shown yet (banners: loaded).
    virtual bool IsReady(AdFormat format, const std::string& adUnitId) const = 0;
    /// Full-screen ads: shows the loaded ad (`displayed` or `displayFailed` follows) and uses it
    /// up. Banners: makes the banner visible.
    virtual void Show(AdFormat format, const std::string& adUnitId, const std::string& placement = {}) = 0;
    /// Banners: hides the banner. Full-screen ads: closes the one on screen (reported hidden).
    virtual void Hide(AdFormat format, const std::string& adUnitId) = 0;
    /// Creates the banner for the unit at `position` and starts loading it; hidden until shown.
    virtual void CreateBanner(const std::string& adUnitId, BannerPosition position) = 0;
    virtual void SetBannerPosition(const std::string& adUnitId, BannerPosition position) = 0;
    virtual void SetBannerBackgroundColor(const std::string& adUnitId, Color color) = 0;

    // Shorthands of the calls above.
    void LoadInterstitial(const std::string& unit) { Load(AdFormat::Interstitial, unit); }
    bool IsInterstitialReady(const std::string& unit) const { return IsReady(AdFormat::Interstitial, unit); }
    void ShowInterstitial(const std::string& unit, const std::string& placement = {}) {
        Show(AdFormat::Interstitial, unit, placement);
    }
    void LoadRewarded(const std::string& unit) { Load(AdFormat::Rewarded, unit); }
    bool IsRewardedReady(const std::string& unit) const { return IsReady(AdFormat::Rewarded, unit); }
    void ShowRewarded(const std::string& unit, const std::string& placement = {}) {
        Show(AdFormat::Rewarded, unit, placement);
    }
    void ShowBanner(const std::string& unit) { Show(AdFormat::Banner, unit); }
    void HideBanner(const std::string& unit) { Hide(AdFormat::Banner, unit); }

    // --- events, raised on the main thread ---
    CallbackList<const AdConfiguration&> initialized;
    AdEvents interstitialEvents;
    AdEvents rewardedEvents;
    AdEvents bannerEvents;
    /// Every shown ad's impression and revenue.
    CallbackList<const ImpressionReport&> impressions;

    AdEvents& Events(AdFormat format);

    /// Expires when this object is destroyed: lets queued work and subscribers tell whether it
    /// is still there.
    std::weak_ptr<const void> Lifetime() const { return m_lifetime; }

private:
    std::shared_ptr<const int> m_lifetime = std::make_shared<const int>(0);
};

}  // namespace engine
