#pragma once
// Internal: short number formatting for the module's messages ("0.5", not "0.500000").
#include <cstdio>
#include <string>

namespace engine::anim_detail {

inline std::string FormatNumber(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

}  // namespace engine::anim_detail
