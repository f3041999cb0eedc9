// The checker's front-end rules: the build list's order and the menu's entries against the
// levels they load, on a five-level copy of the shipped assets.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/assets/Assets.h"
#include "support/FindingText.h"
#include "support/FiveLevelAssets.h"

using testing_support::AnyFindingHas;

namespace {

using testing_support::ReadJson;
using testing_support::WriteJson;

/// The findings of a five-level copy changed by `edit` (given the copy's folder).
std::vector<std::string> Findings(const std::function<void(const std::filesystem::path&)>& edit) {
    // The scoped root has to exist before the next line, which reads the copy's folder back from
    // TOLLKEEP_ASSETS; a path cannot be built from the null that getenv gives for an unset
    // variable. It also stays alive until the check has run.
    testing_support::ScopedAssetRoot root{testing_support::FiveLevelAssets("checks")};
    const std::filesystem::path dir = std::getenv("TOLLKEEP_ASSETS");
    edit(dir);
    std::vector<std::string> out;
    // The check reads the folder after `edit` has returned, so an edit must have written its
    // changes to disk by then.
    for (const engine::CheckFinding& f : engine::CheckAssets(dir)) out.push_back(f.ToString());
    return out;
}

// `entries` refers into the parsed menu, so changes made through it end up in the document that is
// written back whole.
void EditMenu(const std::filesystem::path& dir, const std::function<void(nlohmann::json& entries)>& edit) {
    nlohmann::json menu = ReadJson(dir / "scenes/MainMenu.json");
    edit(testing_support::MenuEntries(menu));
    WriteJson(dir / "scenes/MainMenu.json", menu);
}

}  // namespace

TEST(FrontendChecks, FiveChainedLevelsInEntryOrderPass) {
    // The unedited copy must give no findings at all, so each one is its own failure and shows its
    // text.
    for (const std::string& f : Findings([](const std::filesystem::path&) {})) ADD_FAILURE() << f;
}

TEST(FrontendChecks, AnEntryOfferingAnotherLevelNumberAndABrokenChainAreReported) {
    const auto findings = Findings([](const std::filesystem::path& dir) {
        EditMenu(dir, [](nlohmann::json& entries) {
            // Indices count from 0: entry 2 is 'Level 3', and its component 2 is the button. Only
            // the button's argument changes, yet two rules break.
            entries[2]["components"][2]["fields"]["onClick"][0]["argument"]["asset"] = "levels/level4.json";
        });
    });
    EXPECT_TRUE(
        AnyFindingHas(findings,
                      "LevelSelection.levelSelection[2]: entry 'Level 3' offers level 4; entry 2 must "
                      "offer level 3"));
    // Level 2's own file is untouched and still leads to level 3, while the entry after it now
    // offers level 4.
    EXPECT_TRUE(
        AnyFindingHas(findings,
                      "LevelSelection.levelSelection[1]: entry 'Level 2': its level's nextLevel must be "
                      "the next entry's level (level 4)"));
}

TEST(FrontendChecks, TheLastLevelNamingANextLevelIsReported) {
    const auto findings = Findings([](const std::filesystem::path& dir) {
        nlohmann::json last = ReadJson(dir / "levels/level5.json");
        // The double braces make a JSON object with one key, "asset", rather than an array.
        last["fields"]["nextLevel"] = {{"asset", "levels/level1.json"}};
        WriteJson(dir / "levels/level5.json", last);
    });
    EXPECT_TRUE(AnyFindingHas(findings, "entry 'Level 5': the last entry's level has a nextLevel (level 1)"));
}

TEST(FrontendChecks, AnEntryWithoutItsPartsIsReported) {
    const auto findings = Findings([](const std::filesystem::path& dir) {
        EditMenu(dir, [](nlohmann::json& entries) {
            // The level is named in the button's onClick, so removing the button also causes the
            // "offers no Level" finding.
            entries[1]["components"].erase(2);  // the button
            entries[3]["children"] = nlohmann::json::array();
        });
    });
    EXPECT_TRUE(AnyFindingHas(findings, "LevelSelection.levelSelection[1]: entry 'Level 2' has no UiButton"));
    EXPECT_TRUE(AnyFindingHas(findings, "entry 'Level 2' offers no Level"));
    EXPECT_TRUE(AnyFindingHas(
        findings, "LevelSelection.levelSelection[3]: entry 'Level 4' has no child to show when open"));
}

TEST(FrontendChecks, TheBuildListStartsWithTheStartUpSceneThenTheMenuAndHoldsTheMatch) {
    const auto findings = Findings([](const std::filesystem::path& dir) {
        // One list breaks three rules: the two scenes are swapped, and SampleScene is left out.
        WriteJson(dir / "build.json", {{"scenes", {"MainMenu", "Startup"}}});
    });
    EXPECT_TRUE(AnyFindingHas(findings,
                              "build.json::scenes[0]: the first scene, 'MainMenu', is the start-up scene and "
                              "needs an Initializer"));
    EXPECT_TRUE(AnyFindingHas(findings, "build.json::scenes[1]: the scene at index 1 must be \"MainMenu\""));
    EXPECT_TRUE(AnyFindingHas(findings, "build.json::scenes: the match scene \"SampleScene\" is missing"));
}
