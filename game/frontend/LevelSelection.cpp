/*
 * Draws the menu's level entries from the saved progress and takes the player into a match. The
 * start hook sets each entry's sprite, first child, button and stars from the save record and the
 * star store. LoadLevel puts the picked level in a static slot and starts a routine that loads the
 * match scene behind the loading screen. The routine's handle doubles as the guard against a
 * second load, and NextLevelExists reads the same slot.
 */
#include "game/frontend/LevelSelection.h"

#include <algorithm>
#include <vector>

#include "game/frontend/LevelStars.h"
#include "game/frontend/SaveManager.h"
#include "platform/ui/Ui.h"

namespace game {
namespace {

// Without a save manager the result is 0, which still leaves entry 0 open, because an entry is
// open when its index is not above this number.
std::int32_t LastUnlockedLevel() {
    const SaveManager* save = SaveManager::instance.Get();
    return save ? save->saveData.lastUnlockedLevel : 0;
}

/// Why an entry cannot be shown ("" when it can): the parts ApplyLevelDataOnGUI needs.
std::string MissingPart(const engine::SceneObject& entry) {
    // ApplyLevelDataOnGUI uses these parts without testing them again, so any further part it
    // comes to need must be tested here too. The checker calls the same function and so reports
    // what the menu would skip.
    if (!entry.GetComponent<engine::UiImage>()) return "no UiImage";
    if (!entry.GetComponent<engine::UiButton>()) return "no UiButton";
    if (entry.GetTransform().Children().empty()) return "no child to show when open";
    return "";
}

}  // namespace

ENGINE_DEFINE_TYPE(LevelSelection)

engine::Ref<Level> LevelSelection::loadedLevel;

void LevelSelection::Describe(engine::TypeBuilder<LevelSelection>& t) {
    t.Field("loadingScreen", &LevelSelection::loadingScreen)
        .Field("levelSelection", &LevelSelection::levelSelection)
        .Field("progressBar", &LevelSelection::progressBar)
        .Field("delayAfterLoading", &LevelSelection::delayAfterLoading)
        .Field("unlocked", &LevelSelection::unlocked)
        .Field("locked", &LevelSelection::locked)
        .Field("starEarned", &LevelSelection::starEarned)
        .Field("starMissing", &LevelSelection::starMissing)
        .Operation("LoadLevel", &LevelSelection::LoadLevel);
    t.Check([](const LevelSelection& s, engine::CheckReport& report) {
        if (!s.levelSelection) report.Add("LevelSelection.levelSelection", "the entries' parent is not set");
        if (!s.loadingScreen) report.Add("LevelSelection.loadingScreen", "the loading screen is not set");
        if (!s.progressBar) report.Add("LevelSelection.progressBar", "the progress bar is not set");
        if (!s.unlocked || !s.locked) report.Add("LevelSelection.unlocked", "both entry sprites must be set");
        // The negations turn both references into bools, so the test is true when exactly one
        // sprite is set.
        if (!s.starEarned != !s.starMissing)
            report.Add("LevelSelection.starEarned", "set both star sprites or neither");
        if (s.delayAfterLoading < 0) report.Add("LevelSelection.delayAfterLoading", "must not be negative");
        // The missing parent is already reported above, and there are no entries to walk without
        // it.
        if (!s.levelSelection) return;
        const auto& entries = s.levelSelection->GetTransform().Children();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::string missing = MissingPart(entries[i]->Owner());
            if (!missing.empty())
                report.Add("LevelSelection.levelSelection[" + std::to_string(i) + "]",
                           "entry '" + entries[i]->Owner().GetName() + "' has " + missing);
        }
    });
}

void LevelSelection::OnStart() { ApplyLevelDataOnGUI(); }

void LevelSelection::ApplyLevelDataOnGUI() {
    if (!levelSelection) return;
    const std::int32_t last = LastUnlockedLevel();
    // Held as a vector of its own, so the loop does not depend on the transform's list while
    // entries are being changed.
    const std::vector<engine::Transform*> entries = levelSelection->GetTransform().Children();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        engine::log::Info("Last unlocked level: " + std::to_string(last));
        engine::SceneObject& entry = entries[i]->Owner();
        if (const std::string missing = MissingPart(entry); !missing.empty()) {
            engine::log::Warning("Level entry " + std::to_string(i) + " ('" + entry.GetName() + "') has " +
                                 missing + "; it is left as it is");
            continue;
        }
        auto* image = entry.GetComponent<engine::UiImage>();
        engine::SceneObject& firstChild = entry.GetTransform().Children().front()->Owner();
        // With last = 2, entries 0 to 2 (levels 1 to 3) are open and entry 3 is locked. The signed
        // 64-bit comparison makes a negative saved value lock every entry instead of wrapping to a
        // huge unsigned number.
        if (static_cast<std::int64_t>(i) > last) {
            image->SetSprite(locked.Get());
            firstChild.SetActive(false);
            entry.GetComponent<engine::UiButton>()->SetEnabled(false);
        } else {
            image->SetSprite(unlocked.Get());
            firstChild.SetActive(true);
        }
        ShowStars(entry, static_cast<std::int32_t>(i) + 1, static_cast<std::int64_t>(i) <= last);
    }
}

void LevelSelection::ShowStars(engine::SceneObject& entry, std::int32_t level, bool open) const {
    engine::Transform* stars = entry.GetTransform().Find(kStarsName);
    if (!stars) return;
    // Both star sprites are needed; with either one unset the stars stay hidden even on an open
    // entry.
    stars->Owner().SetActive(open && starEarned && starMissing);
    // Hidden stars need no score, which spares a read and parse of the store.
    if (!stars->Owner().ActiveSelf()) return;
    const int best = LevelStars::Best(level);
    int n = 0;
    // n advances only on children that carry an image, so other children do not use up a star:
    // with a best of 2 and three images, the first two show starEarned and the third starMissing.
    for (engine::Transform* star : stars->Children())
        if (auto* image = star->Owner().GetComponent<engine::UiImage>())
            image->SetSprite(n++ < best ? starEarned.Get() : starMissing.Get());
}

void LevelSelection::LoadLevel(Level* level) {
    if (!level) {
        engine::log::Warning("LoadLevel was given no level; nothing is loaded");
        return;
    }
    // Has to come before the slot is written, or a second press would change the level while the
    // first load is still running.
    if (IsLoading()) {
        engine::log::Warning("LoadLevel: a level is loading already; level " + std::to_string(level->level) +
                             " is ignored");
        return;
    }
    loadedLevel = level;
    m_loading = StartRoutine(LoadSceneAsync(kMatchScene));
}

bool LevelSelection::NextLevelExists() {
    const Level* level = loadedLevel.Get();
    return level && level->nextLevel.Get() != nullptr;
}

// The name is taken by value so that the coroutine keeps its own copy across its waits; the string
// made for the call is gone by then.
engine::Routine LevelSelection::LoadSceneAsync(std::string levelName) {
    if (loadingScreen && !loadingScreen->ActiveSelf()) loadingScreen->SetActive(true);
    engine::Scenes& scenes = Owner().GetWorld().GetEngine().GetScenes();
    const std::vector<std::string>& build = scenes.BuildList();
    if (std::find(build.begin(), build.end(), levelName) == build.end()) {
        engine::log::Error("Scene '" + levelName + "' is not in the build list; the level cannot be loaded");
        // The loading screen was switched on before the build list was searched, so this exit has
        // to hide it again or it would stay over the menu.
        if (loadingScreen) loadingScreen->SetActive(false);
        co_return;
    }
    const engine::SceneLoadHandle operation = scenes.LoadAsync(levelName);
    // Without this the scene could switch as soon as it is loaded, before the bar is full and the
    // delay has passed.
    operation->SetAllowActivation(false);
    while (!operation->IsDone()) {
        const float progress = operation->Progress();
        // Scaled so that the bar is full at the ready mark: progress 0.45 fills half of it and 0.9
        // all of it.
        if (progressBar) progressBar->SetFillAmount(progress / kReadyProgress);
        if (progress >= kReadyProgress) {
            co_await engine::WaitSeconds{delayAfterLoading};
            operation->SetAllowActivation(true);
        } else {
            co_await engine::NextFrame{};
        }
    }
}

}  // namespace game
