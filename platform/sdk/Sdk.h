#pragma once
// The two SDKs the game talks to, as interfaces, with their built-in stand-ins and test doubles:
//   AdMediation.h           the ad-mediation interface: set-up, units, events, impressions
//   HouseAds.h              the local ad network: HouseAdMediation, HouseAdSettings, HouseAdPanel
//   RecordingAdMediation.h  the ad test double
//   Analytics.h             the analytics interface: progression and design events
//   LocalAnalytics.h        the local sink: one JSON line per event in analytics.jsonl
//   RecordingAnalytics.h    the analytics test double
//   SdkDispatcher.h         delivery of SDK events on the main thread
//
// The game reaches the installed implementations through sdk::Ads() and sdk::Analytics().
// Main thread only.
#include <memory>

#include "platform/sdk/AdMediation.h"
#include "platform/sdk/Analytics.h"
#include "platform/sdk/HouseAds.h"
#include "platform/sdk/LocalAnalytics.h"
#include "platform/sdk/RecordingAdMediation.h"
#include "platform/sdk/RecordingAnalytics.h"
#include "platform/sdk/SdkDispatcher.h"

namespace engine::sdk {

/// The installed ad-mediation SDK; a HouseAdMediation with its default values until one is
/// installed.
AdMediation& Ads();
/// Installs `ads` for the whole process (null: a fresh default). References to the previous
/// one become invalid; its queued events are dropped.
void SetAds(std::shared_ptr<AdMediation> ads);

/// The installed analytics SDK; a LocalAnalytics without a folder until one is installed (the
/// start-up code installs one that writes to the user's data folder).
engine::Analytics& Analytics();
void SetAnalytics(std::shared_ptr<engine::Analytics> analytics);

/// Installs an SDK for the life of a scope and puts the previous one back after it (tests).
class ScopedAds {
public:
    explicit ScopedAds(std::shared_ptr<AdMediation> ads);
    ~ScopedAds();
    ScopedAds(const ScopedAds&) = delete;
    ScopedAds& operator=(const ScopedAds&) = delete;

private:
    std::shared_ptr<AdMediation> m_previous;
};

class ScopedAnalytics {
public:
    explicit ScopedAnalytics(std::shared_ptr<engine::Analytics> analytics);
    ~ScopedAnalytics();
    ScopedAnalytics(const ScopedAnalytics&) = delete;
    ScopedAnalytics& operator=(const ScopedAnalytics&) = delete;

private:
    std::shared_ptr<engine::Analytics> m_previous;
};

}  // namespace engine::sdk
