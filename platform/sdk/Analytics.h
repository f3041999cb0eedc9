#pragma once
// The analytics SDK as an interface: initialisation, progression events, design events, and
// a subscription to the ad SDK's impression reports. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/sdk/AdMediation.h"

namespace engine {

enum class ProgressionStatus { Start, Complete, Fail };
const char* ToString(ProgressionStatus status);  // "start", "complete", "fail"

class Analytics {
public:
    Analytics() = default;
    virtual ~Analytics();
    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;

    /// Starts the SDK. Calling it again does nothing more.
    virtual void Initialize() = 0;
    virtual bool IsInitialized() const = 0;
    /// A level started, completed or failed; `level` is one progression level (the level's
    /// number as text), `score` is optional.
    virtual void ProgressionEvent(ProgressionStatus status, const std::string& level,
                                  std::optional<int> score = std::nullopt) = 0;
    /// A named event ("BuyTurret_Cannon"), with an optional value.
    virtual void DesignEvent(const std::string& name, std::optional<float> value = std::nullopt) = 0;

    /// Reports every impression of `ads` from now on. One subscription at a time: a second
    /// call moves it. It ends by itself when either side is destroyed.
    void SubscribeToAdImpressions(AdMediation& ads);
    void UnsubscribeFromAdImpressions();
    bool IsSubscribedToAdImpressions() const { return !m_ads.expired(); }

protected:
    /// One impression report of the subscribed ad SDK.
    virtual void AdImpression(const ImpressionReport& report) = 0;

private:
    std::weak_ptr<const void> m_ads;  // lifetime of the subscribed ad SDK
    AdMediation* m_adsObject = nullptr;
    std::uint64_t m_handler = 0;
    std::shared_ptr<const int> m_lifetime = std::make_shared<const int>(0);
};

}  // namespace engine
