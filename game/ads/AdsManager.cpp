#include "game/ads/AdsManager.h"

namespace game {

ENGINE_DEFINE_TYPE(AdsManager)

engine::Ref<AdsManager> AdsManager::instance;
AdsManager::Completion AdsManager::InterstitialClosed = [](bool) {};
AdsManager::Completion AdsManager::RewardedClosed = [](bool) {};
float AdsManager::LAST_INTERSTITIAL_TIME = 0;
std::int32_t AdsManager::INTERSTITIAL_CALLS = 0;
bool AdsManager::LOADING_INTERSTITIAL_AD = false;
bool AdsManager::LOADING_REWARDED_AD = false;

void AdsManager::Describe(engine::TypeBuilder<AdsManager>&) {}

std::int32_t AdsManager::AD_FREQUENCY_SECONDS() { return 0; }
std::int32_t AdsManager::CALLS_DECLINED_TO_SHOW_INTERSTITIAL() { return 0; }
std::int32_t AdsManager::LIMIT_REWARDED_PER_SESSION() { return 0; }
std::int32_t AdsManager::INTERSTITIAL_SKIPS() { return 0; }
bool AdsManager::testPhase() { return false; }
std::string AdsManager::key() { return {}; }
std::string AdsManager::banner() { return {}; }
std::string AdsManager::interstitial() { return {}; }
std::string AdsManager::rewarded() { return {}; }
std::int32_t AdsManager::adsPlayed() { return 0; }
void AdsManager::Initialize() {}
bool AdsManager::IsInitialized() { return false; }
std::uint64_t AdsManager::RegisterOnInitialized(InitializedCallback) { return 0; }
void AdsManager::UnregisterOnInitialized(std::uint64_t) {}
bool AdsManager::IsInterstitialLoaded() { return false; }
bool AdsManager::IsRewardedLoaded() { return false; }
bool AdsManager::CanShowInterstitial() { return false; }
bool AdsManager::CanShowRewarded() { return false; }
void AdsManager::ShowInterstitial(Completion callback, bool) {
    if (callback) callback(false);
}
void AdsManager::ShowRewarded(Completion callback) {
    if (callback) callback(false);
}
void AdsManager::ShowBanner(engine::BannerPosition) {}
void AdsManager::HideBanner() {}
void AdsManager::InitializeBannerAds() {}
void AdsManager::InitializeInterstitialAds() {}
void AdsManager::InitializeRewardedAds() {}
void AdsManager::ResetState() {}
void AdsManager::OnFrame() {}

}  // namespace game
