#pragma once
// A copy of the shipped assets whose menu offers five levels: levels 2 to 5 are level 1 under
// other numbers, chained by nextLevel, each with its entry in the menu's level selection.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>

#include "support/ShippedAssets.h"

namespace testing_support {

inline nlohmann::json ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str());
}

inline void WriteJson(const std::filesystem::path& file, const nlohmann::json& json) {
    std::ofstream(file) << json.dump(1) << "\n";
}

/// The entries of the menu scene's level selection, in a parsed MainMenu.json.
inline nlohmann::json& MenuEntries(nlohmann::json& menu) {
    for (nlohmann::json& canvas : menu["objects"])
        if (canvas["name"] == "Menu Canvas")
            for (nlohmann::json& child : canvas["children"])
                if (child["name"] == "Level Selection Panel")
                    for (nlohmann::json& part : child["children"])
                        if (part["name"] == "Levels") return part["children"];
    throw std::runtime_error("MainMenu.json has no level entries");
}

/// Makes the copy in a folder of this process under the test's temporary folder.
inline std::filesystem::path FiveLevelAssets(const std::string& name = "five-levels", int levels = 5) {
    namespace fs = std::filesystem;
    const fs::path root =
        fs::path(::testing::TempDir()) / ("tollkeep-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::copy(kShippedAssets, root, fs::copy_options::recursive);
    const nlohmann::json first = ReadJson(root / "levels/level1.json");
    for (int n = 1; n <= levels; ++n) {
        nlohmann::json level = first;
        level["name"] = "Level " + std::to_string(n);
        level["fields"]["level"] = n;
        level["fields"]["nextLevel"] =
            n < levels ? nlohmann::json{{"asset", "levels/level" + std::to_string(n + 1) + ".json"}}
                       : nullptr;
        WriteJson(root / ("levels/level" + std::to_string(n) + ".json"), level);
    }
    nlohmann::json menu = ReadJson(root / "scenes/MainMenu.json");
    nlohmann::json& entries = MenuEntries(menu);
    const nlohmann::json entry = entries[0];
    entries = nlohmann::json::array();
    for (int n = 1; n <= levels; ++n) {
        nlohmann::json e = entry;
        e["name"] = "Level " + std::to_string(n);
        e["components"][0]["fields"]["position"] = {(n - 1 - (levels - 1) / 2.0) * 150, 0};
        e["components"][2]["fields"]["onClick"][0]["argument"]["asset"] =
            "levels/level" + std::to_string(n) + ".json";
        e["children"][0]["components"][0]["fields"]["text"] = "<b>" + std::to_string(n) + "</b>";
        entries.push_back(e);
    }
    WriteJson(root / "scenes/MainMenu.json", menu);
    return root;
}

/// Points the asset store's default folder at `root` for the life of the scope, and removes the
/// folder after it.
class ScopedAssetRoot {
public:
    explicit ScopedAssetRoot(const std::filesystem::path& root) : m_root(root) {
        if (const char* old = std::getenv("TOLLKEEP_ASSETS")) m_old = old;
        setenv("TOLLKEEP_ASSETS", root.c_str(), 1);
    }
    ~ScopedAssetRoot() {
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
        if (m_old.empty())
            unsetenv("TOLLKEEP_ASSETS");
        else
            setenv("TOLLKEEP_ASSETS", m_old.c_str(), 1);
    }

private:
    std::filesystem::path m_root;
    std::string m_old;
};

}  // namespace testing_support
