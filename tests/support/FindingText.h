#pragma once
// The data-file checker's findings as text, for the tests of the checking rules.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/CheckReport.h"

namespace testing_support {

/// One line per finding, for a failure message.
inline std::string FindingLines(const std::vector<engine::CheckFinding>& findings) {
    std::string out;
    for (const engine::CheckFinding& f : findings) out += f.ToString() + "\n";
    return out;
}

/// Whether any of the findings' texts holds `fragment`.
inline bool AnyFindingHas(const std::vector<std::string>& findings, const std::string& fragment) {
    return std::any_of(findings.begin(), findings.end(),
                       [&](const std::string& f) { return f.find(fragment) != std::string::npos; });
}

}  // namespace testing_support
