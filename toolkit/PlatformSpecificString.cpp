/*
 * Registers the string pair with the engine's type system, exposing its private Android and iOS
 * texts as named fields.
 */
#include "toolkit/PlatformSpecificString.h"

namespace DorvanTools {

ENGINE_DEFINE_TYPE(PlatformSpecificString)

void PlatformSpecificString::Describe(engine::TypeBuilder<PlatformSpecificString>& t) {
    t.Field("androidString", &PlatformSpecificString::androidString)
        .Field("iosString", &PlatformSpecificString::iosString);
}

}  // namespace DorvanTools
