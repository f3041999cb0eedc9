/*
 * Reports the platform selected at compile time unless an override is stored, which then wins
 * until it is cleared. The override is a single atomic integer, so threads may read it while
 * another changes it.
 */
#include "platform/core/Platform.h"

#include <atomic>

namespace engine {
namespace {
// Negative means no override; the enumerators count from 0.
std::atomic<int> g_override{-1};

PlatformKind Native() {
#if defined(__ANDROID__)
    return PlatformKind::Android;
#elif defined(__APPLE__) && defined(TARGET_OS_IPHONE)
    return PlatformKind::IOS;
#else
    return PlatformKind::Desktop;
#endif
}
}  // namespace

PlatformKind CurrentPlatform() {
    int o = g_override.load();
    return o < 0 ? Native() : static_cast<PlatformKind>(o);
}
void OverridePlatform(PlatformKind kind) { g_override.store(static_cast<int>(kind)); }
void ClearPlatformOverride() { g_override.store(-1); }
bool IsMobilePlatform() { return CurrentPlatform() != PlatformKind::Desktop; }
const char* ToString(PlatformKind kind) {
    switch (kind) {
        case PlatformKind::Android: return "Android";
        case PlatformKind::IOS: return "iOS";
        case PlatformKind::Desktop: return "Desktop";
    }
    return "?";
}

}  // namespace engine
