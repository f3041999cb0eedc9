#pragma once
// The way a run reaches its level: the start-up scene (build index 0), the menu it loads, a
// press on the menu's play button and one on the level's entry, through the interface as a
// player's pointer would. The pilot only clicks; it never sets the level itself.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/math/Vector.h"

namespace engine {
class Engine;
class SceneObject;
}  // namespace engine

namespace app {

inline constexpr const char* kMenuScene = "MainMenu";
inline constexpr const char* kPlayButtonName = "Play Button";  // the menu scene's play button

struct MenuPath {
    int level = 0;               // press the entry of this level (from 1); 0: press no entry
    bool openSelection = false;  // with level 0: press play and leave the level selection open
    bool unlockAll = false;      // open every entry for this run; the save record is not changed
};

/// Follows the run frame by frame. Create it on the engine's thread after the engine.
class MenuPilot {
public:
    enum class State {
        Going,        // on the way
        Arrived,      // in the match scene, or in the menu as asked
        Failed,       // a scene or an element did not come: the game cannot start
        Locked,       // the level's entry is locked
        NoSuchLevel,  // the menu has no entry for the level
    };
    /// Presses and releases the primary pointer at a screen point (pixels, origin bottom-left).
    using Click = std::function<void(engine::Vec2)>;

    MenuPilot(engine::Engine& engine, MenuPath path, Click click);
    ~MenuPilot();
    MenuPilot(const MenuPilot&) = delete;
    MenuPilot& operator=(const MenuPilot&) = delete;

    /// Reads the build list and loads the start-up scene now. False, with the reason in
    /// `error`, when the list or the scene cannot be read.
    bool Start(std::string& error);
    /// Call after every frame: takes the next step when the interface is ready for it.
    void AfterFrame();

    State GetState() const { return m_state; }
    /// The run's exit code for the state: kExitOk while going or arrived (ExitCodes.h).
    int ExitCode() const;
    /// Why the pilot failed or refused ("" otherwise).
    const std::string& Message() const { return m_message; }
    /// Frames a step may wait for its scene or element.
    static constexpr int kStepFrameLimit = 60 * 10;

private:
    enum class Step { ToMenu, OpenSelection, PressEntry, ToMatch, Done };
    void MenuLoaded();
    void InMenu();
    void WhilePanelOpens();
    bool ClickOn(const engine::SceneObject& element);
    void Stop(State state, std::string message);
    void Next(Step step);

    engine::Engine& m_engine;
    MenuPath m_path;
    Click m_click;
    State m_state = State::Going;
    Step m_step = Step::ToMenu;
    std::string m_message;
    std::uint64_t m_sceneHandler = 0;
    int m_stepFrames = 0;
    int m_menuFrames = -1;       // frames ended since the menu scene was loaded, its own included (-1: none)
    bool m_restoreSave = false;  // --unlock-all raised the saved progress until the menu started
    std::int32_t m_savedLevel = 0;
};

}  // namespace app
