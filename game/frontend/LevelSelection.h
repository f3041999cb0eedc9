#pragma once
// Level selection of the menu scene: shows every level entry as open or locked from the saved
// progress, remembers the picked level in a static slot and loads the match scene behind a
// loading screen.
//
// Entry i (from 0) of `levelSelection` plays the level numbered i + 1; it is open when i is not
// greater than the save record's lastUnlockedLevel. An entry carries an image (open or locked
// sprite), a button bound to LoadLevel with its Level, and a first child shown only when open.
// An entry may also carry a child "Stars" whose children are star images: an open entry shows
// the level's best score on them (LevelStars), a locked one hides them.
#include <string>

#include "game/match/Level.h"
#include "platform/core/Core.h"
#include "platform/image/Texture.h"

namespace engine {
class UiImage;
}

namespace game {

class LevelSelection : public engine::Component {
    ENGINE_COMPONENT(LevelSelection, engine::Component)
public:
    /// The match scene every level is played in.
    static constexpr const char* kMatchScene = "SampleScene";
    /// Progress at which a load with held-back activation is ready.
    static constexpr float kReadyProgress = 0.9f;
    /// The child of an entry whose children show the level's best stars.
    static constexpr const char* kStarsName = "Stars";

    /// The level being played; set by LoadLevel and the HUD's next-level command, kept across
    /// scene loads. Reads empty before the first LoadLevel, and once the level asset is gone
    /// (its store, i.e. its engine, was destroyed).
    static engine::Ref<Level> loadedLevel;

    engine::Ref<engine::SceneObject> loadingScreen;   // shown while the match scene loads
    engine::Ref<engine::SceneObject> levelSelection;  // its children are the entries, in level order
    engine::Ref<engine::UiImage> progressBar;         // fill amount 0..1: the load progress
    float delayAfterLoading = 0;                      // scaled seconds between ready and the switch
    engine::Ref<engine::Sprite> unlocked;             // an open entry's image
    engine::Ref<engine::Sprite> locked;               // a locked entry's image
    engine::Ref<engine::Sprite> starEarned;           // a star of the level's best score
    engine::Ref<engine::Sprite> starMissing;          // a star not earned yet

    /// Sets loadedLevel to `level` and loads the match scene behind the loading screen. An empty
    /// level logs a warning and loads nothing; a call while a load runs is ignored (warning).
    void LoadLevel(Level* level);
    /// True when loadedLevel's nextLevel is a live level; false before any level was loaded.
    static bool NextLevelExists();
    /// Whether a LoadLevel started the loading routine and the scene has not switched yet.
    bool IsLoading() const { return m_loading.IsRunning(); }

    void OnStart() override;

    static void Describe(engine::TypeBuilder<LevelSelection>& t);

private:
    /// Shows each entry as open or locked; an entry without an image, a button or a first child
    /// is skipped with one warning.
    void ApplyLevelDataOnGUI();
    /// Shows the best stars of the level numbered `level` on the entry's "Stars" (if it has one).
    void ShowStars(engine::SceneObject& entry, std::int32_t level, bool open) const;
    /// The loading routine: loading screen on, asynchronous load with activation held back, the
    /// bar filled with progress / 0.9, and the switch `delayAfterLoading` seconds after ready.
    engine::Routine LoadSceneAsync(std::string levelName);

    engine::RoutineHandle m_loading;
};

}  // namespace game
