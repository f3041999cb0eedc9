#include "game/ads/AdUnitsHolder.h"

#include "platform/assets/Assets.h"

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

AdUnitsHolder* AdUnitsHolder::Instance() {
    // The asset belongs to the engine's asset store: the cache empties with it, and the next
    // engine loads its own. The store remembers a file that failed (and logged why), so a
    // missing asset is reported once per engine.
    static engine::Ref<AdUnitsHolder> cached;
    if (AdUnitsHolder* holder = cached.Get()) return holder;
    engine::Engine* current = engine::Engine::TryGet();
    if (!current) return nullptr;
    engine::AssetStore& store = current->Module<engine::AssetStore>();
    cached = store.Load<AdUnitsHolder>(std::string("resources/") + kResourceName + ".json");
    return cached.Get();
}

std::string AdUnitsHolder::Abbreviated(const std::string& secret) {
    // A short secret shows nothing: four characters of eight would be half of it.
    constexpr std::size_t kShown = 4;
    const std::string ellipsis = "\xE2\x80\xA6";
    return secret.size() > 2 * kShown ? secret.substr(0, kShown) + ellipsis : ellipsis;
}

}  // namespace game
