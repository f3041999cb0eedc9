#pragma once
// The ad settings: the SDK key, the test device, the ad unit of each format per platform and the
// frequency numbers. One asset, loaded from the resources as "Ad Units Holder".
//
// The key and the test-device id are secrets of the build: nothing logs more than their first
// four characters (Abbreviated).
#include <cstdint>
#include <string>

#include "platform/core/Core.h"
#include "toolkit/PlatformSpecificString.h"

namespace game {

class AdUnitsHolder : public engine::DataAsset {
    ENGINE_ASSET(AdUnitsHolder, engine::DataAsset)
public:
    static constexpr const char* kResourceName = "Ad Units Holder";

    /// The asset of the running engine's resources, loaded on first use and cached while it
    /// lives. Null when it is missing or broken; one error is logged per engine then.
    static AdUnitsHolder* Instance();

    bool testingMode = false;
    std::int32_t AD_FREQUENCY_SECONDS = 0;                 // minimum seconds between two shown interstitials
    std::int32_t CALLS_DECLINED_TO_SHOW_INTERSTITIAL = 0;  // this many declined: the next one passes
    std::int32_t LIMIT_REWARDED_PER_SESSION = 0;           // 0: no rewarded ads
    std::int32_t INTERSTITIAL_SKIPS = 0;                   // first requests of an installation never shown

    const std::string& KeyID() const { return key; }
    /// The advertising id of the test device (a 36-character hyphenated GUID) used in testing mode.
    const std::string& TestDeviceID() const { return testDeviceID; }
    const std::string& BannerID() const { return bannerID.Value(); }
    const std::string& InterstitialID() const { return interstitialID.Value(); }
    const std::string& RewardedID() const { return rewardedID.Value(); }

    /// A secret for log lines: its first four characters and "…" ("abcd…"); only "…" when it
    /// has eight characters or fewer.
    static std::string Abbreviated(const std::string& secret);

    static void Describe(engine::TypeBuilder<AdUnitsHolder>& t);

private:
    std::string key;
    std::string testDeviceID;
    DorvanTools::PlatformSpecificString bannerID;
    DorvanTools::PlatformSpecificString interstitialID;
    DorvanTools::PlatformSpecificString rewardedID;
};

}  // namespace game
