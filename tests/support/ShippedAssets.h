#pragma once
// The folder of the game's shipped data files, for tests that load the real scenes and levels.
#include <string>

namespace testing_support {

inline const std::string kShippedAssets = std::string(TOLLKEEP_TEST_DATA) + "/../../assets";

}  // namespace testing_support
