/*
 * Turns the ad enums into text and picks the event set of an ad format; loading and showing ads is
 * left to implementations of the interface. The switches have no default, so a compiler that warns
 * about unhandled values points out a forgotten one, and the return after each takes values
 * outside the enum.
 */
#include "platform/sdk/AdMediation.h"

#include "platform/core/ValueType.h"

namespace engine {

AdMediation::~AdMediation() = default;

AdEvents& AdMediation::Events(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial: return interstitialEvents;
        case AdFormat::Rewarded: return rewardedEvents;
        // Leaves for the return below, which also serves values outside the enum, so there is a
        // valid reference on every path.
        case AdFormat::Banner: break;
    }
    return bannerEvents;
}

const char* ToString(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::Rewarded: return "rewarded";
        case AdFormat::Banner: return "banner";
    }
    return "?";
}

// The unnamed parameter only selects the overload. The table is built on the first call and lives
// until the program ends, so the reference may be kept. Its numbers must follow the enum's
// declaration order.
const EnumInfo& DescribeEnum(ConsentDialogState) {
    static const EnumInfo info{"ConsentDialogState", {{"Unknown", 0}, {"Applies", 1}, {"DoesNotApply", 2}}};
    return info;
}

// Keep these spellings equal to the names in DescribeEnum's table.
const char* ToString(ConsentDialogState state) {
    switch (state) {
        case ConsentDialogState::Unknown: return "Unknown";
        case ConsentDialogState::Applies: return "Applies";
        case ConsentDialogState::DoesNotApply: return "DoesNotApply";
    }
    return "?";
}

const char* ToString(BannerPosition position) {
    switch (position) {
        case BannerPosition::TopLeft: return "TopLeft";
        case BannerPosition::TopCenter: return "TopCenter";
        case BannerPosition::TopRight: return "TopRight";
        case BannerPosition::Centered: return "Centered";
        case BannerPosition::CenterLeft: return "CenterLeft";
        case BannerPosition::CenterRight: return "CenterRight";
        case BannerPosition::BottomLeft: return "BottomLeft";
        case BannerPosition::BottomCenter: return "BottomCenter";
        case BannerPosition::BottomRight: return "BottomRight";
    }
    return "?";
}

// Gives phrases for messages rather than enum names: NotReady reads "no ad ready".
const char* ToString(AdErrorCode code) {
    switch (code) {
        case AdErrorCode::None: return "none";
        case AdErrorCode::NoFill: return "no fill";
        case AdErrorCode::NetworkFailure: return "network failure";
        case AdErrorCode::NotInitialized: return "not initialised";
        case AdErrorCode::NotReady: return "no ad ready";
        case AdErrorCode::AlreadyShowing: return "another ad is on screen";
        case AdErrorCode::Internal: return "internal error";
    }
    return "?";
}

}  // namespace engine
