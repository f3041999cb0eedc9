#pragma once
// A menu built in code: a LevelSelection with its entries (image, button bound to LoadLevel,
// a first child), the loading screen and its bar, a save manager holding the progress, and a
// match scene "SampleScene" in the build list that only marks its arrival.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/frontend/LevelSelection.h"
#include "game/frontend/SaveManager.h"
#include "game/match/Level.h"
#include "platform/assets/Assets.h"
#include "platform/image/Texture.h"
#include "platform/ui/Ui.h"
#include "support/TestWorld.h"

namespace menu_test {

inline constexpr const char* kArrived = "Match Marker";

class MenuWorld {
public:
    MenuWorld() {
        log.SetEcho(false);
        auto& scenes = w.engine.GetScenes();
        scenes.Register(game::LevelSelection::kMatchScene,
                        [](engine::Engine& e) { e.GetWorld().CreateObject(kArrived); });
        scenes.SetBuildList({"Startup", "MainMenu", game::LevelSelection::kMatchScene});
        unlocked = AddAsset<engine::Sprite>("sprites/open.json");
        locked = AddAsset<engine::Sprite>("sprites/locked.json");
    }
    ~MenuWorld() { game::LevelSelection::loadedLevel = nullptr; }

    template <class T>
    T* AddAsset(const std::string& path) {
        auto asset = std::make_unique<T>();
        T* raw = asset.get();
        w.engine.Module<engine::AssetStore>().Add(path, std::move(asset));
        return raw;
    }

    /// A save manager whose record says `lastUnlockedLevel` (made before the menu starts).
    void Save(std::int32_t lastUnlockedLevel) {
        auto& save = w.World().CreateObject("Save").AddComponent<game::SaveManager>();
        game::SaveManager::instance = &save;  // the first manager of this world
        save.saveData.lastUnlockedLevel = lastUnlockedLevel;
    }

    /// `count` levels chained by nextLevel, and the menu with one entry per level.
    game::LevelSelection& Build(int count) {
        for (int i = 0; i < count; ++i) {
            auto* level = AddAsset<game::Level>("levels/level" + std::to_string(i + 1) + ".json");
            level->level = i + 1;
            if (!levels.empty()) levels.back()->nextLevel = level;
            levels.push_back(level);
        }
        engine::World& world = w.World();
        engine::SceneObject& canvas = world.CreateObject("Canvas");
        canvas.AddComponent<engine::UiCanvas>();
        engine::SceneObject& list = world.CreateObject("Levels", &canvas.GetTransform());
        loading = &world.CreateObject("Loading Screen", &canvas.GetTransform());
        loading->SetActive(false);
        engine::SceneObject& bar = world.CreateObject("Bar", &loading->GetTransform());
        selection = &world.CreateObject("Menu").AddComponent<game::LevelSelection>();
        selection->levelSelection = &list;
        selection->loadingScreen = loading;
        selection->progressBar = &bar.AddComponent<engine::UiImage>();
        selection->delayAfterLoading = 0.5f;
        selection->unlocked = unlocked;
        selection->locked = locked;
        for (int i = 0; i < count; ++i) AddEntry(levels[static_cast<std::size_t>(i)]);
        return *selection;
    }

    /// An entry at the end of the list; the parts it lacks are left out.
    engine::SceneObject& AddEntry(game::Level* level, bool image = true, bool button = true,
                                  bool child = true) {
        engine::SceneObject& entry = w.World().CreateObject("Level " + std::to_string(entries.size() + 1),
                                                            &selection->levelSelection->GetTransform());
        entry.AddComponent<engine::UiRect>().size = {100, 100};
        if (image) entry.AddComponent<engine::UiImage>();
        if (button) {
            auto& b = entry.AddComponent<engine::UiButton>();
            game::LevelSelection* s = selection;
            b.onClick.AddListener([s, level] { s->LoadLevel(level); });
        }
        if (child) w.World().CreateObject("Number", &entry.GetTransform());
        entries.push_back(&entry);
        return entry;
    }

    static engine::UiImage* Image(engine::SceneObject* e) { return e->GetComponent<engine::UiImage>(); }
    static engine::UiButton* Button(engine::SceneObject* e) { return e->GetComponent<engine::UiButton>(); }
    static engine::SceneObject& FirstChild(engine::SceneObject* e) {
        return e->GetTransform().Children().front()->Owner();
    }
    bool Arrived() { return w.World().Find(kArrived) != nullptr; }
    /// Warnings logged, but for the save manager's own "SaveManager Loaded".
    int Warnings() const {
        return log.CountLevel(engine::LogLevel::Warning) -
               log.Count(engine::LogLevel::Warning, "SaveManager Loaded");
    }
    /// Warnings about the level entries themselves ("Level entry N ... has no ...").
    int EntryWarnings() const {
        int count = 0;
        for (const engine::LogCapture::Line& line : log.Lines())
            count += line.level == engine::LogLevel::Warning && line.text.starts_with("Level entry ");
        return count;
    }
    /// Every warning logged, one per line (for failure messages).
    std::string WarningLines() const {
        std::string text;
        for (const engine::LogCapture::Line& line : log.Lines())
            if (line.level == engine::LogLevel::Warning) text += line.text + "\n";
        return text;
    }

    testing_support::TestWorld w;
    engine::LogCapture log;
    engine::Sprite* unlocked = nullptr;
    engine::Sprite* locked = nullptr;
    std::vector<game::Level*> levels;
    std::vector<engine::SceneObject*> entries;
    game::LevelSelection* selection = nullptr;
    engine::SceneObject* loading = nullptr;
};

}  // namespace menu_test
