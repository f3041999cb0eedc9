#pragma once
// The built-in local stand-in for an ad network ("house ads"): the game shows its own
// full-screen panel instead of a network's ad, so that every ad path runs without a network.
//
// It behaves as a real network does, on real (unscaled) time: initialisation completes after
// `initDelay`; a load completes after `loadDelay` and fails with the chance `failureRate`
// (a network failure) or, when it does not, finds no ad with the chance 1 - `fillRate`; showing
// an interstitial or rewarded ad opens a HouseAdPanel that the player closes once its
// countdown has run out; displayed (with an impression report), then reward received (rewarded
// ads) and hidden are reported as the panel opens and closes. Random draws come from the
// engine's seeded generator; events come through SdkDispatcher on the main thread. A load
// requested while one is in flight, or while an ad waits to be shown, is ignored; loads
// requested before initialisation has completed start when it does.
//
// Its settings come from a HouseAdSettings data asset (SetSettings); the values below are only
// what an asset starts with.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Core.h"
#include "platform/sdk/AdMediation.h"

namespace engine {

/// The authored values of the house-ad network.
struct HouseAdValues {
    float initDelay = 0.5f;               // real seconds from Initialize to initialised
    float loadDelay = 1.0f;               // real seconds from a load request to its result
    float fillRate = 1.0f;                // chance [0, 1] that a load that did not fail finds an ad
    float failureRate = 0.0f;             // chance [0, 1] that a load fails as a network failure
    float closeDelay = 5.0f;              // real seconds before the panel's close button appears
    bool autoCloseWhenHeadless = true;    // headless runs close the panel as soon as they can
    float revenuePerImpression = 0.001f;  // reported with every shown ad, in USD
    std::string networkName = "House";
    ConsentDialogState consentDialogState = ConsentDialogState::DoesNotApply;
    std::string countryCode;
    std::string rewardLabel = "reward";
    int rewardAmount = 1;
};

class HouseAdSettings : public DataAsset, public HouseAdValues {
    ENGINE_ASSET(HouseAdSettings, DataAsset)
public:
    /// One line per value outside its range ("fillRate 1.5 is outside [0, 1]"); empty when sound.
    std::vector<std::string> Problems() const;

    static void Describe(TypeBuilder<HouseAdSettings>& t);
};

/// The full-screen panel of a shown house ad (its visuals come with the interface). It counts
/// down `closeDelay` real seconds; then Close() closes it. Scene changes do not remove it.
class HouseAdPanel : public Component {
    ENGINE_COMPONENT(HouseAdPanel, Component)
public:
    AdFormat Format() const { return m_ad.format; }
    const std::string& AdUnitId() const { return m_ad.adUnitId; }
    bool IsShowing() const { return m_showing; }
    /// Real seconds until the close button appears (0 once it has).
    float SecondsLeft() const { return m_secondsLeft; }
    bool CanClose() const { return m_showing && m_secondsLeft <= 0; }
    /// The player's close button: closes the panel once the countdown is over. Returns false
    /// (and does nothing) before that.
    bool Close();
    /// The player taps the ad itself.
    void Click();
    /// Closes itself as soon as the countdown is over (headless runs).
    bool autoClose = false;

    void OnFrame() override;
    void OnDestroy() override;

private:
    friend class HouseAdMediation;
    void Finish(bool watched);

    AdInfo m_ad;
    float m_secondsLeft = 0;
    bool m_showing = false;
    std::function<void(const AdInfo&, bool watched)> m_onClosed;
    std::function<void(const AdInfo&)> m_onClicked;
};

class HouseAdMediation final : public AdMediation {
public:
    HouseAdMediation() = default;
    ~HouseAdMediation() override;

    /// The asset the network reads its values from at every use; empty: the defaults above.
    /// Values out of range are logged as warnings (naming the asset) and clamped when used.
    void SetSettings(Ref<HouseAdSettings> settings);
    const HouseAdValues& Values() const;

    void SetSdkKey(std::string key) override { m_key = std::move(key); }
    void SetTestDeviceAdvertisingIds(std::vector<std::string> ids) override;
    void SetVerboseLogging(bool enabled) override { m_verbose = enabled; }
    void Initialize() override;
    bool IsInitialized() const override { return m_init == Init::Done; }
    AdConfiguration Configuration() const override { return m_config; }
    void ShowMediationDebugger() override;
    void Load(AdFormat format, const std::string& adUnitId) override;
    bool IsReady(AdFormat format, const std::string& adUnitId) const override;
    void Show(AdFormat format, const std::string& adUnitId, const std::string& placement = {}) override;
    void Hide(AdFormat format, const std::string& adUnitId) override;
    void CreateBanner(const std::string& adUnitId, BannerPosition position) override;
    void SetBannerPosition(const std::string& adUnitId, BannerPosition position) override;
    void SetBannerBackgroundColor(const std::string& adUnitId, Color color) override;

    const std::string& SdkKey() const { return m_key; }
    const std::vector<std::string>& TestDeviceAdvertisingIds() const { return m_testDevices; }
    bool VerboseLogging() const { return m_verbose; }
    /// The panel on screen, or null.
    HouseAdPanel* Panel() const;
    bool IsBannerVisible(const std::string& adUnitId) const;
    BannerPosition BannerPositionOf(const std::string& adUnitId) const;
    Color BannerBackgroundColor(const std::string& adUnitId) const;

private:
    enum class Init { NotStarted, Starting, Done };
    struct Unit {
        bool loading = false;
        bool ready = false;
        bool waitingForInit = false;
        bool bannerCreated = false;
        bool bannerVisible = false;
        BannerPosition position = BannerPosition::BottomCenter;
        Color background = Color::Clear();
    };
    using Key = std::pair<AdFormat, std::string>;

    void StartLoad(AdFormat format, const std::string& adUnitId);
    void FinishLoad(AdFormat format, const std::string& adUnitId);
    void Closed(const AdInfo& ad, bool watched);
    /// Queues `work` on the dispatcher; it does not run if this network is gone by then.
    void Later(double seconds, std::function<void()> work);
    void Verbose(const std::string& text) const;
    AdInfo Info(AdFormat format, const std::string& adUnitId, const std::string& placement = {}) const;
    const Unit* Find(AdFormat format, const std::string& adUnitId) const;

    Ref<HouseAdSettings> m_settings;
    std::string m_key;
    std::vector<std::string> m_testDevices;
    bool m_verbose = false;
    Init m_init = Init::NotStarted;
    AdConfiguration m_config;
    std::map<Key, Unit> m_units;
    Ref<HouseAdPanel> m_panel;
};

/// True for a 36-character hyphenated GUID ("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9").
bool IsAdvertisingIdFormat(const std::string& id);

}  // namespace engine
