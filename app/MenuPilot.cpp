/*
 * Walks a run from the start-up scene to its goal as a small state machine, advanced by
 * AfterFrame. From the menu it either stops at once, presses play and waits for the open
 * selection, or presses play, then the level's entry, and waits for the match scene. Construct it
 * before calling Start, since the constructor registers the handler that notices the menu. A
 * problem sets a final state with a message, after which no further step is taken.
 */
#include "app/MenuPilot.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "app/ExitCodes.h"
#include "game/frontend/LevelSelection.h"
#include "game/frontend/SaveManager.h"
#include "platform/assets/Assets.h"
#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

namespace app {
namespace {

game::LevelSelection* FindLevelSelection(engine::Engine& engine) {
    const auto all = engine.GetWorld().FindAll<game::LevelSelection>();
    return all.empty() ? nullptr : all.front();
}

// Lists the direct children of the selection panel in child order, which is what ties an entry to
// its level number. Without a panel the list is empty.
std::vector<engine::SceneObject*> Entries(const game::LevelSelection& selection) {
    std::vector<engine::SceneObject*> entries;
    if (selection.levelSelection)
        for (engine::Transform* child : selection.levelSelection->GetTransform().Children())
            entries.push_back(&child->Owner());
    return entries;
}

engine::UiButton* EntryButton(const game::LevelSelection& selection, int level) {
    const std::vector<engine::SceneObject*> entries = Entries(selection);
    // Levels count from 1 and the list from 0, so level 3 reads index 2. The range is tested
    // first, so level 0 cannot wrap to a huge index. Null also comes back when the entry has no
    // button.
    if (level < 1 || level > static_cast<int>(entries.size())) return nullptr;
    return entries[static_cast<std::size_t>(level - 1)]->GetComponent<engine::UiButton>();
}

}  // namespace

MenuPilot::MenuPilot(engine::Engine& engine, MenuPath path, Click click)
    : m_engine(engine), m_path(path), m_click(std::move(click)) {
    // The menu's creation hooks have run when this is raised, its start hooks not yet: the
    // moment to open every entry for --unlock-all before the entries are shown.
    m_sceneHandler = m_engine.GetScenes().sceneLoaded.Add([this](const std::string& name) {
        if (name == kMenuScene) MenuLoaded();
    });
}

// The handler captures this, so it is removed here, and the engine must still exist at this point.
MenuPilot::~MenuPilot() { m_engine.GetScenes().sceneLoaded.Remove(m_sceneHandler); }

bool MenuPilot::Start(std::string& error) {
    engine::AssetStore& store = m_engine.Module<engine::AssetStore>();
    if (!store.InstallScenes()) {
        error = "the scene list (build.json) cannot be read";
        return false;
    }
    const std::vector<std::string>& build = m_engine.GetScenes().BuildList();
    if (build.empty()) {
        error = "the scene list (build.json) names no scene";
        return false;
    }
    if (!m_engine.GetScenes().LoadNow(build.front())) {
        error = "the start-up scene '" + build.front() + "' cannot be loaded";
        return false;
    }
    return true;
}

void MenuPilot::MenuLoaded() {
    // Zero starts the count in AfterFrame: the frame that loaded the menu makes it 1 and the next
    // one 2, which is when the menu counts as started.
    m_menuFrames = 0;
    game::SaveManager* save = game::SaveManager::instance.Get();
    if (!m_path.unlockAll || !save) return;
    // The real value is kept aside before it is raised, and m_restoreSave tells AfterFrame to put
    // it back. Without a SaveManager there is nothing to raise or restore.
    m_savedLevel = save->saveData.lastUnlockedLevel;
    save->saveData.lastUnlockedLevel = std::numeric_limits<std::int32_t>::max();
    m_restoreSave = true;
}

void MenuPilot::AfterFrame() {
    if (m_menuFrames >= 0) ++m_menuFrames;
    // Loaded at the end of a frame, the menu has run its start hooks after the next one.
    const bool menuStarted = m_menuFrames >= 2;
    if (m_restoreSave && menuStarted) {
        // The entries were shown in the menu's start hooks; the record gets its own value back
        // before anything can save it.
        if (game::SaveManager* save = game::SaveManager::instance.Get())
            save->saveData.lastUnlockedLevel = m_savedLevel;
        m_restoreSave = false;
    }
    // The restore above still runs when the pilot has already stopped; only the steps end here.
    if (m_state != State::Going) return;
    ++m_stepFrames;
    const std::string& active = m_engine.GetScenes().ActiveName();
    switch (m_step) {
        case Step::ToMenu:
            if (active == kMenuScene && menuStarted) InMenu();
            break;
        case Step::OpenSelection:
        case Step::PressEntry: WhilePanelOpens(); break;
        case Step::ToMatch:
            if (active == game::LevelSelection::kMatchScene) {
                Next(Step::Done);
                m_state = State::Arrived;
            }
            break;
        case Step::Done: break;
    }
    // The count starts anew with each step, so the limit applies to one step and not to the whole
    // way. With a limit of 600, the 601st frame spent in the same step fails the run.
    if (m_state == State::Going && m_stepFrames > kStepFrameLimit) {
        const char* what = m_step == Step::ToMenu    ? "the start-up scene did not load the menu scene"
                           : m_step == Step::ToMatch ? "the level's entry did not load the match scene"
                                                     : "the level selection did not open";
        Stop(State::Failed, std::string(what) + " within " + std::to_string(kStepFrameLimit) + " frames");
    }
}

void MenuPilot::InMenu() {
    if (m_path.level == 0 && !m_path.openSelection) {
        Next(Step::Done);
        m_state = State::Arrived;
        return;
    }
    // The level is checked before play is pressed, so a missing or locked level is reported at
    // once with its own state, not later as a selection that failed to open.
    game::LevelSelection* selection = FindLevelSelection(m_engine);
    if (!selection) return Stop(State::Failed, "the menu scene has no LevelSelection");
    if (m_path.level > 0) {
        const int count = static_cast<int>(Entries(*selection).size());
        if (m_path.level > count)
            return Stop(State::NoSuchLevel, "there is no level " + std::to_string(m_path.level) +
                                                " (the menu offers levels 1 to " + std::to_string(count) +
                                                ")");
        const engine::UiButton* button = EntryButton(*selection, m_path.level);
        if (!button)
            return Stop(State::Failed,
                        "the entry of level " + std::to_string(m_path.level) + " has no button");
        if (!button->IsEnabled()) {
            const game::SaveManager* save = game::SaveManager::instance.Get();
            // With 2 as the last unlocked level and 10 entries the message says levels 1 to 3, and
            // with all 10 unlocked the count caps it at 10. Without a SaveManager the value is 0,
            // which names level 1 alone.
            const int last = save ? save->saveData.lastUnlockedLevel : 0;
            return Stop(State::Locked, "level " + std::to_string(m_path.level) + " is locked (levels 1 to " +
                                           std::to_string(std::min(last + 1, count)) +
                                           " are open); --unlock-all opens every level for this run");
        }
    }
    engine::SceneObject* play = m_engine.GetWorld().Find(kPlayButtonName);
    if (!play) return Stop(State::Failed, std::string("the menu scene has no '") + kPlayButtonName + "'");
    // ClickOn has already set the failure, so the step must not move on.
    if (!ClickOn(*play)) return;
    Next(m_path.level > 0 ? Step::PressEntry : Step::OpenSelection);
}

void MenuPilot::WhilePanelOpens() {
    game::LevelSelection* selection = FindLevelSelection(m_engine);
    // A selection or button that is not there yet is no error here: the pilot tries again next
    // frame, and the step limit in AfterFrame ends the wait.
    if (!selection) return;
    // The entries become usable once the panel's opening has switched its group on; entry 1
    // is always open, so it tells when the selection is open.
    const engine::UiButton* button = EntryButton(*selection, m_step == Step::PressEntry ? m_path.level : 1);
    if (!button || !button->IsUsable()) return;
    if (m_step == Step::OpenSelection) {
        Next(Step::Done);
        m_state = State::Arrived;
        return;
    }
    if (ClickOn(button->Owner())) Next(Step::ToMatch);
}

// Clicks the middle of the element's screen rectangle through the callback given at construction.
// False means that the state is already Failed.
bool MenuPilot::ClickOn(const engine::SceneObject& element) {
    const auto box = engine::UiSystem::Of(m_engine).ScreenRect(element);
    if (!box) {
        Stop(State::Failed, "'" + element.GetName() + "' is not on the screen");
        return false;
    }
    m_click(box->Center());
    return true;
}

// Going counts as success so that the caller can ask after every frame and leave only on another
// code. Failed falls out of the switch to the last return.
int MenuPilot::ExitCode() const {
    switch (m_state) {
        case State::Going:
        case State::Arrived: return kExitOk;
        case State::Locked: return kExitLevelLocked;
        case State::NoSuchLevel: return kExitBadCommandLine;
        case State::Failed: break;
    }
    return kExitCannotStart;
}

// Leaves m_step as it is; any state but Going is enough to keep AfterFrame from taking another
// step.
void MenuPilot::Stop(State state, std::string message) {
    m_state = state;
    m_message = std::move(message);
}

void MenuPilot::Next(Step step) {
    m_step = step;
    m_stepFrames = 0;
}

}  // namespace app
