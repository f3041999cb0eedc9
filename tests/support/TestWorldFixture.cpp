/*
 * Defines the recording component's type and the single journal that its instances share.
 */
#include "support/TestWorld.h"

namespace testing_support {

ENGINE_DEFINE_TYPE(RecordingComponent)

std::vector<std::string>& RecordingComponent::Journal() {
    static std::vector<std::string> journal;
    return journal;
}

}  // namespace testing_support
