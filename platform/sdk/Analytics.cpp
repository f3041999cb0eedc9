/*
 * Turns progression statuses into text and ties an analytics object to one ad SDK's impression
 * event, with a lifetime token on each side so that either may be destroyed first.
 */
#include "platform/sdk/Analytics.h"

namespace engine {

const char* ToString(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start: return "start";
        case ProgressionStatus::Complete: return "complete";
        case ProgressionStatus::Fail: return "fail";
    }
    return "?";
}

Analytics::~Analytics() { UnsubscribeFromAdImpressions(); }

void Analytics::SubscribeToAdImpressions(AdMediation& ads) {
    UnsubscribeFromAdImpressions();
    std::weak_ptr<const void> self = m_lifetime;
    m_handler = ads.impressions.Add([self, this](const ImpressionReport& report) {
        if (!self.expired()) AdImpression(report);
    });
    m_ads = ads.Lifetime();
    m_adsObject = &ads;
}

void Analytics::UnsubscribeFromAdImpressions() {
    // The raw pointer is followed only while the ad SDK's token lives; otherwise just the members
    // are reset.
    if (!m_ads.expired() && m_adsObject) m_adsObject->impressions.Remove(m_handler);
    m_ads.reset();
    m_adsObject = nullptr;
    m_handler = 0;
}

}  // namespace engine
