#include "platform/sdk/Sdk.h"

#include "platform/store/DataDir.h"

namespace engine::sdk {
namespace {

// A function-local holder: made on first use, after the object table the house ads rely on,
// and so gone before it at exit.
struct Installed {
    std::shared_ptr<AdMediation> ads;
    std::shared_ptr<engine::Analytics> analytics;
};

Installed& Slots() {
    static Installed installed;
    return installed;
}

std::shared_ptr<AdMediation> CurrentAds() {
    Installed& s = Slots();
    if (!s.ads) s.ads = std::make_shared<HouseAdMediation>();
    return s.ads;
}

std::shared_ptr<engine::Analytics> CurrentAnalytics() {
    Installed& s = Slots();
    // The built-in sink writes analytics.jsonl into the user's data folder.
    if (!s.analytics) s.analytics = std::make_shared<LocalAnalytics>(UserDataDir());
    return s.analytics;
}

}  // namespace

AdMediation& Ads() { return *CurrentAds(); }

void SetAds(std::shared_ptr<AdMediation> ads) { Slots().ads = std::move(ads); }

engine::Analytics& Analytics() { return *CurrentAnalytics(); }

void SetAnalytics(std::shared_ptr<engine::Analytics> analytics) { Slots().analytics = std::move(analytics); }

ScopedAds::ScopedAds(std::shared_ptr<AdMediation> ads) : m_previous(Slots().ads) { SetAds(std::move(ads)); }
ScopedAds::~ScopedAds() { SetAds(std::move(m_previous)); }

ScopedAnalytics::ScopedAnalytics(std::shared_ptr<engine::Analytics> analytics)
    : m_previous(Slots().analytics) {
    SetAnalytics(std::move(analytics));
}
ScopedAnalytics::~ScopedAnalytics() { SetAnalytics(std::move(m_previous)); }

}  // namespace engine::sdk
