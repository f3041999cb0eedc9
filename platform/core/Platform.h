#pragma once
// Which platform the game runs on. Desktop here; tests may pretend to be a phone.
namespace engine {

enum class PlatformKind { Android, IOS, Desktop };

PlatformKind CurrentPlatform();
/// Pretends to run on `kind` until ClearPlatformOverride (tests).
void OverridePlatform(PlatformKind kind);
void ClearPlatformOverride();
bool IsMobilePlatform();
const char* ToString(PlatformKind kind);

}  // namespace engine
