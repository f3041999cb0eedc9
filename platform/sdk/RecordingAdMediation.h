#pragma once
// A test double of the ad-mediation SDK: records every call as a line of text and raises any
// event at once when a test fires it. Ready flags follow the fired events (loaded sets it, a
// show uses it up) or are set directly.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/sdk/AdMediation.h"

namespace engine {

class RecordingAdMediation final : public AdMediation {
public:
    void SetSdkKey(std::string key) override;
    void SetTestDeviceAdvertisingIds(std::vector<std::string> ids) override;
    void SetVerboseLogging(bool enabled) override;
    void Initialize() override;
    bool IsInitialized() const override { return m_initialized; }
    AdConfiguration Configuration() const override { return m_config; }
    void ShowMediationDebugger() override;
    void Load(AdFormat format, const std::string& adUnitId) override;
    bool IsReady(AdFormat format, const std::string& adUnitId) const override;
    void Show(AdFormat format, const std::string& adUnitId, const std::string& placement = {}) override;
    void Hide(AdFormat format, const std::string& adUnitId) override;
    void CreateBanner(const std::string& adUnitId, BannerPosition position) override;
    void SetBannerPosition(const std::string& adUnitId, BannerPosition position) override;
    void SetBannerBackgroundColor(const std::string& adUnitId, Color color) override;

    /// Every call so far, e.g. "SetSdkKey(key)", "Load(interstitial, unit)",
    /// "Show(interstitial, unit, placement)", "CreateBanner(unit, BottomCenter)". Queries
    /// (IsReady, IsInitialized, Configuration) are not recorded.
    const std::vector<std::string>& Calls() const { return m_calls; }
    /// How many recorded calls are exactly `call`.
    int Count(const std::string& call) const;
    /// How many recorded calls start with `prefix`.
    int CountPrefix(const std::string& prefix) const;
    void ClearCalls() { m_calls.clear(); }

    // Scripting.
    void SetInitialized(bool initialized) { m_initialized = initialized; }
    void SetConfiguration(AdConfiguration config) { m_config = std::move(config); }
    void SetReady(AdFormat format, const std::string& adUnitId, bool ready);

    /// Marks the SDK initialised with `config` and raises `initialized`.
    void FireInitialized(AdConfiguration config = {});
    /// Marks the unit ready and raises `loaded`.
    void FireLoaded(AdFormat format, const std::string& adUnitId);
    void FireLoadFailed(AdFormat format, const std::string& adUnitId, AdErrorCode code = AdErrorCode::NoFill);
    void FireDisplayed(AdFormat format, const std::string& adUnitId);
    void FireDisplayFailed(AdFormat format, const std::string& adUnitId,
                           AdErrorCode code = AdErrorCode::Internal);
    void FireClicked(AdFormat format, const std::string& adUnitId);
    void FireHidden(AdFormat format, const std::string& adUnitId);
    void FireRewardReceived(const std::string& adUnitId, std::string label = "reward", int amount = 1);
    void FireImpression(AdFormat format, const std::string& adUnitId, double revenue);

private:
    void Record(std::string call) { m_calls.push_back(std::move(call)); }
    static AdInfo Info(AdFormat format, const std::string& adUnitId);

    std::vector<std::string> m_calls;
    bool m_initialized = false;
    AdConfiguration m_config;
    std::map<std::pair<AdFormat, std::string>, bool> m_ready;
};

}  // namespace engine
