#pragma once
// Reading a whole-number option, shared by the command lines of the executable's modes.
#include <charconv>
#include <string>
#include <string_view>
#include <system_error>

namespace app {

/// A whole decimal number in [min, max]; the message names the option and the problem.
template <class T>
inline bool ReadNumber(std::string_view option, std::string_view text, T min, T max, T& out,
                       std::string& error) {
    T value{};
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    if (text.empty() || text.front() == '+' || ec == std::errc::invalid_argument || end != last) {
        error = std::string(option) + ": expected a whole number, got '" + std::string(text) + "'";
        return false;
    }
    if (ec == std::errc::result_out_of_range || value < min || value > max) {
        error = std::string(option) + ": '" + std::string(text) + "' is out of range (" +
                std::to_string(min) + " to " + std::to_string(max) + ")";
        return false;
    }
    out = value;
    return true;
}

}  // namespace app
