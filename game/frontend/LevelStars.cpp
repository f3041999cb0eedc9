/*
 * Keeps the best star count of each level as JSON text in the default store. Best and Record both
 * go through ReadAll, which parses the stored text afresh, so nothing is cached between calls.
 * Record merges a better score into that map and writes the whole map back.
 */
#include "game/frontend/LevelStars.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/core/Core.h"
#include "platform/store/Store.h"

namespace game {
namespace {

/// A member's level number, or 0 when the name is not a positive decimal number.
std::int32_t LevelOf(const std::string& name) {
    // Nine digits at most keep the largest value, 999999999, within 32 bits, so the conversion
    // cannot overflow.
    if (name.empty() || name.size() > 9 || !std::all_of(name.begin(), name.end(), ::isdigit)) return 0;
    return static_cast<std::int32_t>(std::stol(name));
}

}  // namespace

std::map<std::int32_t, int> LevelStars::ReadAll() {
    engine::Store& store = engine::Store::Default();
    const std::string text = store.GetString(kStoreKey);
    std::map<std::int32_t, int> stars;
    if (text.empty()) return stars;
    // Parsing without exceptions turns bad text into a discarded value, which fails the is_object
    // test.
    const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    bool whole = parsed.is_object();
    if (whole) {
        for (const auto& [name, value] : parsed.items()) {
            const std::int32_t level = LevelOf(name);
            // The range is tested in 64 bits, before the value is narrowed to int.
            if (level > 0 && value.is_number_integer() && value.get<std::int64_t>() >= 1 &&
                value.get<std::int64_t>() <= kMaxStars)
                stars[level] = value.get<int>();
            else
                whole = false;
        }
    }
    // Comparing with the copy already kept stops the same text from being written and warned about
    // on every read.
    if (!whole && store.GetString(kUnreadableKey) != text) {
        store.SetString(kUnreadableKey, text);
        engine::log::Warning(
            std::string("LevelStars: the stored stars cannot be read whole; the text is kept under \"") +
            kUnreadableKey + "\" and the stars that read are kept");
    }
    return stars;
}

int LevelStars::Best(std::int32_t level) {
    const std::map<std::int32_t, int> stars = ReadAll();
    const auto it = stars.find(level);
    return it == stars.end() ? 0 : it->second;
}

bool LevelStars::Record(std::int32_t level, int stars) {
    if (level < 1) return false;
    stars = std::clamp(stars, 1, kMaxStars);
    std::map<std::int32_t, int> all = ReadAll();
    // A level with no entry starts at 0 here, which any clamped score beats.
    int& best = all[level];
    if (best >= stars) return false;
    best = stars;
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [n, s] : all) object[std::to_string(n)] = s;
    engine::Store& store = engine::Store::Default();
    store.SetString(kStoreKey, object.dump());
    store.Flush();
    return true;
}

}  // namespace game
