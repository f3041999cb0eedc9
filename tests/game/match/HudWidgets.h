/*
 * Builds the HUD objects that a match test needs and hands them to the scene's HUD controller and
 * loop, so that a test can drive the HUD and read the results from the widgets. The constructor
 * does all the wiring. The struct keeps references to the objects it will inspect later and owns
 * the animation controller and sprites, which the scene only points at. It therefore has to stay
 * alive while the scene still uses them. A save manager is added by a separate call, so tests can
 * also run without one.
 */
#pragma once
// The HUD's result screen, pause screen, audio buttons and loading screen added to a MatchScene
// after its load (before its start hooks), plus a save manager holding the record.
#include <memory>
#include <string>
#include <vector>

#include "MatchScene.h"
#include "game/frontend/SaveManager.h"
#include "platform/anim/Anim.h"
#include "platform/image/Texture.h"

namespace match_test {

// Differs from white, so a test can tell a star the HUD has coloured from one it left alone.
inline const engine::Color kAuthoredStar{0.2f, 0.2f, 0.25f, 1};

struct HudWidgets {
    explicit HudWidgets(MatchScene& m) {
        engine::World& world = m.world();
        engine::Transform& hudRoot = m.hud->GetTransform();
        game::MatchGUIController& h = *m.hud;

        // Close is the only parameter here. The checker test relies on that when it puts this
        // controller on the time-forward button, where it does not fit.
        panelController.parameters.push_back({"Close", engine::AnimationParameterKind::Trigger});
        engine::SceneObject& victory = world.CreateObject("Victory", &m.gameOverUi->GetTransform());
        victoryAnimator = &victory.AddComponent<engine::AnimationStateMachine>();
        victoryAnimator->controller = &panelController;
        victory.SetActive(false);
        engine::SceneObject& defeat = world.CreateObject("Defeat", &m.gameOverUi->GetTransform());
        defeat.SetActive(false);
        h.victoryPanel = &victory;
        h.defeatPanel = &defeat;
        // The list order is the score order: with a score of 2, stars[0] and stars[1] turn white
        // and stars[2] keeps this colour.
        for (int i = 0; i < 3; ++i) {
            auto& star = world.CreateObject("Star" + std::to_string(i), &victory.GetTransform())
                             .AddComponent<engine::UiImage>();
            star.color = kAuthoredStar;
            h.stars.push_back(&star);
        }
        auto button = [&](const char* name, engine::SceneObject& parent) {
            return engine::Ref<engine::UiButton>(
                &world.CreateObject(name, &parent.GetTransform()).AddComponent<engine::UiButton>());
        };
        h.victoryRestart = button("VictoryRestart", victory);
        h.victoryQuit = button("VictoryQuit", victory);
        h.nextLevel = button("NextLevel", victory);
        h.defeatRestart = button("DefeatRestart", defeat);
        h.defeatQuit = button("DefeatQuit", defeat);
        // Sits below the game-over object, not directly below the HUD root; the checker reports a
        // note that is moved to the root.
        note = &world.CreateObject("AdLoading", &m.gameOverUi->GetTransform());
        note->SetActive(false);
        h.adLoadingTXT = note;

        pause = &world.CreateObject("Pause", &hudRoot);
        pause->SetActive(false);
        h.pauseScreen = pause;
        // The loop and the HUD share one pause object, so both see the same active state.
        m.loop->GUI_PauseMenu = pause;
        options = &world.CreateObject("Options", &hudRoot);
        options->SetActive(false);
        m.loop->GUI_Options = options;

        loading = &world.CreateObject("Loading", &hudRoot);
        loading->SetActive(false);
        h.loadingScreen = loading;
        bar = &world.CreateObject("Bar", &loading->GetTransform()).AddComponent<engine::UiImage>();
        bar->fill = engine::UiImageFill::Horizontal;
        bar->fillAmount = 0;
        h.progressBar = bar;

        // The sprites stay empty because tests tell them apart by address alone.
        for (auto* s : {&musicOn, &musicOff, &soundOn, &soundOff}) *s = std::make_unique<engine::Sprite>();
        h.musicButtonOn = musicOn.get();
        h.musicButtonOff = musicOff.get();
        h.soundButtonOn = soundOn.get();
        h.soundButtonOff = soundOff.get();
        music = &world.CreateObject("Music", &hudRoot).AddComponent<engine::UiImage>();
        sound = &world.CreateObject("Sound", &hudRoot).AddComponent<engine::UiImage>();
        h.musicButton = music;
        h.soundButton = sound;
    }

    /// A save manager kept across loads, as the start-up scene's would be.
    game::SaveManager& AddSaveManager(MatchScene& m, std::int32_t lastUnlockedLevel) {
        engine::SceneObject& object = m.world().CreateObject("SaveManager");
        m.world().KeepAcrossLoads(object);
        save = &object.AddComponent<game::SaveManager>();
        // Sets the singleton by hand, so code that looks up the instance finds this manager at
        // once.
        game::SaveManager::instance = save;
        save->saveData.lastUnlockedLevel = lastUnlockedLevel;
        // The listener captures this struct's address, so the struct must not move or go away
        // while the manager can still save.
        save->onDataSaved.AddListener([this] { ++saves; });
        return *save;
    }

    /// Usable state of the five result buttons: victory restart, quit, next level, defeat restart, quit.
    std::vector<bool> Usable(MatchScene& m) const {
        std::vector<bool> out;
        for (const auto* b : {&m.hud->victoryRestart, &m.hud->victoryQuit, &m.hud->nextLevel,
                              &m.hud->defeatRestart, &m.hud->defeatQuit})
            out.push_back((*b)->IsInteractable());
        return out;
    }

    // The victory panel's state machine points at this member, so it is not a local of the
    // constructor.
    engine::AnimationController panelController;
    engine::Ref<engine::AnimationStateMachine> victoryAnimator;
    engine::Ref<engine::SceneObject> note, pause, options, loading;
    engine::Ref<engine::UiImage> bar, music, sound;
    std::unique_ptr<engine::Sprite> musicOn, musicOff, soundOn, soundOff;
    engine::Ref<game::SaveManager> save;
    int saves = 0;
};

}  // namespace match_test
