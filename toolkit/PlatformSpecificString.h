#pragma once
// PlatformSpecificString: one authored text per phone platform (ad unit identifiers and the like).
// The Android text on Android, the iOS text on every other platform, desktop included.
#include <string>

#include "platform/core/Core.h"

namespace DorvanTools {

class PlatformSpecificString {
    ENGINE_RECORD(PlatformSpecificString)
public:
    PlatformSpecificString() = default;
    PlatformSpecificString(std::string androidString_, std::string iosString_)
        : androidString(std::move(androidString_)), iosString(std::move(iosString_)) {}

    /// The text for the running platform (read anew on every call).
    const std::string& Value() const { return IsAndroid() ? androidString : iosString; }
    /// The same as Value().
    std::string ToString() const { return Value(); }

    static void Describe(engine::TypeBuilder<PlatformSpecificString>& t);

private:
    static bool IsAndroid() { return engine::CurrentPlatform() == engine::PlatformKind::Android; }

    std::string androidString;
    std::string iosString;
};

}  // namespace DorvanTools
