#include "game/ads/AdUnitsHolder.h"

namespace game {

ENGINE_DEFINE_TYPE(AdUnitsHolder)

void AdUnitsHolder::Describe(engine::TypeBuilder<AdUnitsHolder>& t) {
    t.Field("testingMode", &AdUnitsHolder::testingMode)
        .Field("key", &AdUnitsHolder::key)
        .Field("testDeviceID", &AdUnitsHolder::testDeviceID)
        .Field("bannerID", &AdUnitsHolder::bannerID)
        .Field("interstitialID", &AdUnitsHolder::interstitialID)
        .Field("rewardedID", &AdUnitsHolder::rewardedID)
        .Field("AD_FREQUENCY_SECONDS", &AdUnitsHolder::AD_FREQUENCY_SECONDS)
        .Field("CALLS_DECLINED_TO_SHOW_INTERSTITIAL", &AdUnitsHolder::CALLS_DECLINED_TO_SHOW_INTERSTITIAL)
        .Field("LIMIT_REWARDED_PER_SESSION", &AdUnitsHolder::LIMIT_REWARDED_PER_SESSION)
        .Field("INTERSTITIAL_SKIPS", &AdUnitsHolder::INTERSTITIAL_SKIPS);
}

AdUnitsHolder* AdUnitsHolder::Instance() { return nullptr; }

std::string AdUnitsHolder::Abbreviated(const std::string& secret) {
    return secret.size() <= 4 ? secret : secret.substr(0, 4) + "\xE2\x80\xA6";
}

}  // namespace game
