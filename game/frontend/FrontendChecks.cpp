// Checker rules of the front end that span files: the build list's order (the start-up scene,
// the menu at index 1, the match scene) and the menu's level entries against the levels they
// load (entry i plays level i + 1; each level's nextLevel is the next entry's level).
#include <string>
#include <vector>

#include "game/frontend/Initializer.h"
#include "game/frontend/LevelSelection.h"
#include "game/match/Level.h"
#include "platform/assets/Assets.h"
#include "platform/ui/Ui.h"

namespace game {
namespace {

constexpr const char* kMenuScene = "MainMenu";

// Searches each root's whole subtree, so the Initializer may sit on a nested object; an empty root
// list gives false.
bool HoldsInitializer(const std::vector<engine::SceneObject*>& roots) {
    for (const engine::SceneObject* root : roots)
        if (!root->GetComponentsInChildren<Initializer>(true).empty()) return true;
    return false;
}

// The three tests after the empty-list exit are independent, so one run can report a wrong first
// scene, a wrong second scene and a missing match scene together.
void CheckBuildOrder(const std::vector<std::string>& scenes, engine::CheckReport& report) {
    if (scenes.empty()) return;  // the generic rules report an empty list
    const std::vector<engine::SceneObject*>* first =
        engine::AssetStore::Get().LoadSceneTemplates(scenes.front());
    // A null result, meaning no templates for that name, skips this test instead of claiming that
    // the Initializer is absent.
    if (first && !HoldsInitializer(*first))
        report.Add("scenes[0]", "the first scene, '" + scenes.front() +
                                    "', is the start-up scene and needs an Initializer");
    // The size test must come first, as it keeps scenes[1] from being read in a one-scene list;
    // such a list is reported as well.
    if (scenes.size() < 2 || scenes[1] != kMenuScene)
        report.Add("scenes[1]", std::string("the scene at index 1 must be \"") + kMenuScene +
                                    "\" (the start-up scene loads index 1)");
    bool match = false;
    // Any position counts, since the match scene is compared by name and not by index.
    for (const std::string& s : scenes) match = match || s == LevelSelection::kMatchScene;
    if (!match)
        report.Add("scenes",
                   std::string("the match scene \"") + LevelSelection::kMatchScene + "\" is missing");
}

/// The Level an entry's button loads: the argument of its first LoadLevel listener.
const Level* OfferedLevel(const engine::SceneObject& entry) {
    const auto* button = entry.GetComponent<engine::UiButton>();
    if (!button) return nullptr;
    // The first LoadLevel listener decides: if its argument is empty or not a Level, the result is
    // null even when a later listener carries a valid one.
    for (const engine::PersistentListener& l : button->onClick.persistent)
        if (l.operation == "LoadLevel") {
            const engine::Object* arg = l.argument.objectValue.Get();
            return arg && arg->Type().IsA(Level::StaticType()) ? static_cast<const Level*>(arg) : nullptr;
        }
    return nullptr;
}

void CheckEntries(const LevelSelection& selection, engine::CheckReport& report) {
    if (!selection.levelSelection) return;
    const auto& children = selection.levelSelection->GetTransform().Children();
    std::vector<const Level*> levels;
    // Null results are kept so that levels[i] stays paired with children[i]. All entries are
    // gathered before the checks because entry i is compared with entry i + 1.
    for (const engine::Transform* child : children) levels.push_back(OfferedLevel(child->Owner()));
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const std::string field = "LevelSelection.levelSelection[" + std::to_string(i) + "]";
        const std::string name = "entry '" + children[i]->Owner().GetName() + "'";
        const Level* level = levels[i];
        if (!level) {
            report.Add(field, name + " offers no Level (its button has no LoadLevel with a Level)");
            continue;
        }
        if (level->level != static_cast<std::int32_t>(i + 1))
            report.Add(field, name + " offers level " + std::to_string(level->level) + "; entry " +
                                  std::to_string(i) + " must offer level " + std::to_string(i + 1));
        const Level* next = level->nextLevel.Get();
        // Null for the last entry, and also when the following entry offers no Level; in that
        // second case the link goes unchecked here and the following entry gets its own report.
        const Level* expected = i + 1 < levels.size() ? levels[i + 1] : nullptr;
        // With three entries, i = 2 must have no nextLevel, while i = 0 must point to the very
        // Level object of entry 1; another asset with the same number is reported.
        if (i + 1 == levels.size() && next)
            report.Add(field, name + ": the last entry's level has a nextLevel (level " +
                                  std::to_string(next->level) + ") that the menu does not offer");
        else if (expected && next != expected)
            report.Add(field, name + ": its level's nextLevel must be the next entry's level (level " +
                                  std::to_string(expected->level) + ")");
    }
}

void CheckMenuEntries(const std::string&, const std::vector<engine::SceneObject*>& roots,
                      engine::CheckReport& report) {
    for (const engine::SceneObject* root : roots)
        for (const LevelSelection* s : root->GetComponentsInChildren<LevelSelection>(true))
            CheckEntries(*s, report);
}

// Initialising this constant runs the lambda, which registers both rules; the stored value itself
// carries no information.
const bool s_frontendRulesRegistered = [] {
    engine::AssetStore::RegisterBuildListRule(CheckBuildOrder);
    engine::AssetStore::RegisterSceneRule(CheckMenuEntries);
    return true;
}();

}  // namespace
}  // namespace game
