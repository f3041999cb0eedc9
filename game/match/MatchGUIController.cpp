/*
 * Drives the match interface: other match code pushes values and panel states in, button commands
 * go out to the controller and settings, and scene changes run behind a loading screen. The
 * managers it talks to are looked up through their singletons at the time of use and tested for
 * null, so a scene without one loses that function and the rest goes on working. Animated parts
 * are driven by parameter name, and the check at the top verifies that those names exist. Scene
 * changes made here pass through StartLoading, which lets one load run at a time.
 */
#include "game/match/MatchGUIController.h"

#include <string>

#include "game/frontend/AudioFunctions.h"
#include "game/frontend/LevelSelection.h"
#include "game/frontend/SaveManager.h"
#include "game/frontend/SettingsManager.h"
#include "game/match/GameController.h"
#include "game/match/MatchOrder.h"
#include "game/match/SpawnManager.h"
#include "game/towers/PointerPress.h"
#include "game/towers/TurretSelectionGUI.h"
#include "game/towers/TurretSlot.h"
#include "platform/anim/Anim.h"
#include "platform/json/Json.h"
#include "platform/render/Camera.h"

namespace game {

ENGINE_DEFINE_TYPE(MatchGUIController)

engine::Ref<MatchGUIController> MatchGUIController::instance;

namespace {

// An empty reference is skipped, so an interface without this object still works.
void SetShown(const engine::Ref<engine::SceneObject>& object, bool on) {
    if (object) object->SetActive(on);
}

void SetUsable(const engine::Ref<engine::UiButton>& button, bool on) {
    if (button) button->SetInteractable(on);
}

// Gives null both for an empty holder and for one without a state machine; during the match the
// animation is then skipped.
template <class T>
engine::AnimationStateMachine* AnimatorOf(const engine::Ref<T>& holder) {
    T* object = holder.Get();
    return object ? object->template GetComponent<engine::AnimationStateMachine>() : nullptr;
}

// The state machine on `holder` must play a controller with parameter `name` of `kind`.
template <class T>
void CheckAnimated(const engine::Ref<T>& holder, const char* field, const char* name,
                   engine::AnimationParameterKind kind, engine::CheckReport& report) {
    // Reports at most one finding per field, because each test relies on the one before it having
    // passed.
    const std::string where = std::string("MatchGUIController.") + field;
    if (!holder) return report.Add(where, "is not set");
    const engine::AnimationStateMachine* animator = AnimatorOf(holder);
    const engine::AnimationController* controller = animator ? animator->controller.Get() : nullptr;
    if (!controller) return report.Add(where, "needs an animation state machine with a controller");
    const int index = controller->FindParameter(name);
    // The negative index has to be ruled out first, or it would be used to index the parameters. A
    // parameter with the right name but the wrong kind is reported too.
    if (index < 0 || controller->parameters[static_cast<std::size_t>(index)].kind != kind)
        report.Add(where, std::string("the controller needs the ") +
                              (kind == engine::AnimationParameterKind::Bool ? "boolean" : "trigger") + " \"" +
                              name + "\"");
}

void CheckHud(const MatchGUIController& hud, engine::CheckReport& report) {
    using Kind = engine::AnimationParameterKind;
    CheckAnimated(hud.timeForwardButton, "timeForwardButton", "Active", Kind::Bool, report);
    CheckAnimated(hud.waveCleared, "waveCleared", "Show", Kind::Trigger, report);
    CheckAnimated(hud.victoryPanel, "victoryPanel", "Close", Kind::Trigger, report);
    // A win can score 3, which a shorter list could not show. The loop below still checks the
    // entries that are there.
    if (hud.stars.size() < 3)
        report.Add("MatchGUIController.stars",
                   "needs three images, one per star; has " + std::to_string(hud.stars.size()));
    for (std::size_t i = 0; i < hud.stars.size(); ++i)
        if (!hud.stars[i]) report.Add("MatchGUIController.stars[" + std::to_string(i) + "]", "is not set");
    // Game over shows the note before it hides the HUD's direct children.
    const engine::SceneObject* note = hud.adLoadingTXT.Get();
    const engine::Transform* parent = note ? note->GetTransform().Parent() : nullptr;
    // An unset note, or one without a parent, passes.
    if (parent && parent == &hud.GetTransform())
        report.Add(
            "MatchGUIController.adLoadingTXT",
            "must not be a direct child of the HUD's root, which game over hides after showing the note");
}

}  // namespace

// The strings are the names under which data refers to these members. A member can be renamed
// freely in the code, but changing its string breaks the data that uses the old one.
void MatchGUIController::Describe(engine::TypeBuilder<MatchGUIController>& t) {
    t.Field("settingsManager", &MatchGUIController::settingsManager)
        .Field("health", &MatchGUIController::health)
        .Field("coins", &MatchGUIController::coins)
        .Field("waveCounter", &MatchGUIController::waveCounter)
        .Field("waveStartButton", &MatchGUIController::waveStartButton)
        .Field("waveSkipButton", &MatchGUIController::waveSkipButton)
        .Field("waveTimer", &MatchGUIController::waveTimer)
        .Field("waveCleared", &MatchGUIController::waveCleared)
        .Field("pauseScreen", &MatchGUIController::pauseScreen)
        .Field("musicButton", &MatchGUIController::musicButton)
        .Field("soundButton", &MatchGUIController::soundButton)
        .Field("musicButtonOn", &MatchGUIController::musicButtonOn)
        .Field("musicButtonOff", &MatchGUIController::musicButtonOff)
        .Field("soundButtonOn", &MatchGUIController::soundButtonOn)
        .Field("soundButtonOff", &MatchGUIController::soundButtonOff)
        .Field("victoryPanel", &MatchGUIController::victoryPanel)
        .Field("defeatPanel", &MatchGUIController::defeatPanel)
        .Field("timeForwardButton", &MatchGUIController::timeForwardButton)
        .Field("victoryRestart", &MatchGUIController::victoryRestart)
        .Field("victoryQuit", &MatchGUIController::victoryQuit)
        .Field("defeatRestart", &MatchGUIController::defeatRestart)
        .Field("defeatQuit", &MatchGUIController::defeatQuit)
        .Field("adLoadingTXT", &MatchGUIController::adLoadingTXT)
        .Field("nextLevel", &MatchGUIController::nextLevel)
        .Field("stars", &MatchGUIController::stars)
        .Field("loadingScreen", &MatchGUIController::loadingScreen)
        .Field("progressBar", &MatchGUIController::progressBar)
        .Field("delayAfterLoading", &MatchGUIController::delayAfterLoading)
        .Field("turretSelectionPanel", &MatchGUIController::turretSelectionPanel)
        .Field("towerSelectionOptions", &MatchGUIController::towerSelectionOptions)
        .Operation("SetHealth", &MatchGUIController::SetHealth)
        .Operation("SetCoins", &MatchGUIController::SetCoins)
        .Operation("SetWaveText", &MatchGUIController::SetWaveText)
        .Operation("ToggleWaveStartButton", &MatchGUIController::ToggleWaveStartButton)
        .Operation("ToggleSkipButton", &MatchGUIController::ToggleSkipButton)
        .Operation("SetSkipButtonTime", &MatchGUIController::SetSkipButtonTime)
        .Operation("ToggleVictoryPanel", &MatchGUIController::ToggleVictoryPanel)
        .Operation("ToggleDefeatPanel", &MatchGUIController::ToggleDefeatPanel)
        .Operation("ToggleGameOverButtons", &MatchGUIController::ToggleGameOverButtons)
        .Operation("OnWaveCleared_Actions", &MatchGUIController::OnWaveCleared_Actions)
        .Operation("ShowWaveCleared", &MatchGUIController::ShowWaveCleared)
        .Operation("UpdateAudioButtons", &MatchGUIController::UpdateAudioButtons)
        .Operation("ToggleTimeForward", &MatchGUIController::ToggleTimeForward)
        .Operation("ToggleMusic", &MatchGUIController::ToggleMusic)
        .Operation("ToggleSound", &MatchGUIController::ToggleSound)
        .Operation("TogglePauseScreen", &MatchGUIController::TogglePauseScreen)
        .Operation("LoadLevel", &MatchGUIController::LoadLevel)
        .Operation("RestartLevel", &MatchGUIController::RestartLevel)
        .Operation("LoadNextLevel", &MatchGUIController::LoadNextLevel)
        .ExecutionOrder(order::kMatchGUIController);
    t.Check(CheckHud);
}

void MatchGUIController::OnCreate() { instance = this; }

// The other singletons are read here and not in OnCreate, where a component created later would
// not have set its instance yet.
void MatchGUIController::OnStart() {
    // The time scale belongs to the engine and not to the scene, so a match could otherwise begin
    // at the speed the previous one left behind.
    GameController::SetNormalSpeed();
    if (SettingsManager* own = settingsManager.Get())
        own->onSettingsLoaded.AddListener([this] { UpdateAudioButtons(); }, this);
    if (SpawnManager* spawner = SpawnManager::instance.Get())
        spawner->onWaveCleared.AddListener([this] { OnWaveCleared_Actions(); }, this);
    // Also the singleton's event: when it is the same manager, the buttons update twice per load.
    if (SettingsManager* current = SettingsManager::instance.Get())
        current->onSettingsLoaded.AddListener([this] { UpdateAudioButtons(); }, this);
}

// Polled every frame: a press that does not land on the interface closes the tower selection.
void MatchGUIController::OnFrame() {
    if (PressOutsideInterface(Owner().GetWorld().GetEngine())) ToggleTowerSelection(false, nullptr);
}

// Closing clears the stored slot whatever was passed in, so the panel does not hold on to the slot
// of an earlier selection. Without a panel the call does nothing.
void MatchGUIController::ToggleTowerSelection(bool on, TurretSlot* slot) {
    TurretSelectionGUI* panel = turretSelectionPanel.Get();
    if (!panel) return;
    panel->Owner().SetActive(on);
    panel->turretSlot = on ? slot : nullptr;
}

void MatchGUIController::SetHealth(std::int32_t value) {
    if (health) health->SetText(std::to_string(value));
}

void MatchGUIController::SetCoins(std::int32_t value) {
    if (coins) coins->SetText(std::to_string(value));
}

// A current wave of 3 and a maximum of 10 give "WAVE (3/10)".
void MatchGUIController::SetWaveCount(std::int32_t current, std::int32_t max) {
    SetWaveText("WAVE (" + std::to_string(current) + "/" + std::to_string(max) + ")");
}

void MatchGUIController::SetWaveText(std::string text) {
    if (waveCounter) waveCounter->SetText(std::move(text));
}

void MatchGUIController::ToggleWaveStartButton(bool on) { SetShown(waveStartButton, on); }

void MatchGUIController::ToggleSkipButton(bool on) { SetShown(waveSkipButton, on); }

// The number is shown as given, without clamping: 12 becomes "12s".
void MatchGUIController::SetSkipButtonTime(std::int32_t time) {
    if (waveTimer) waveTimer->SetText(std::to_string(time) + "s");
}

// The victory panel is shown for both values; `on` chooses between colouring the stars and firing
// the Close trigger. The controller's levelScore has to be set before the call, since it is read
// here once and later changes do not reach the stars.
void MatchGUIController::ToggleVictoryPanel(bool on) {
    SetShown(victoryPanel, true);
    SetShown(defeatPanel, false);
    if (on) {
        const GameController* controller = GameController::instance.Get();
        // A score of 2 turns stars[0] and stars[1] opaque white and leaves stars[2] as it was.
        // Without a controller the score counts as 0 and no star changes.
        const std::int32_t score = controller ? controller->levelScore : 0;
        // A shorter list colours the stars it has.
        for (std::int32_t i = 0; i < score && i < static_cast<std::int32_t>(stars.size()); ++i)
            if (engine::UiImage* star = stars[static_cast<std::size_t>(i)].Get())
                star->SetColor(engine::Color{1, 1, 1, 1});
    } else if (engine::AnimationStateMachine* animator = AnimatorOf(victoryPanel)) {
        animator->SetTrigger("Close");
    }
    // Runs for both values of `on`. It only ever disables the button; enabling it is left to
    // ToggleGameOverButtons.
    if (!LevelSelection::NextLevelExists()) SetUsable(nextLevel, false);
}

// The parameter has no effect: a call shows the defeat panel and hides the victory panel, so the
// two are not up together.
void MatchGUIController::ToggleDefeatPanel(bool /*on*/) {
    SetShown(defeatPanel, true);
    SetShown(victoryPanel, false);
}

// Switches the buttons of both result panels at once, so the caller need not know whether the
// match was won or lost.
void MatchGUIController::ToggleGameOverButtons(bool on) {
    for (const engine::Ref<engine::UiButton>* button :
         {&victoryRestart, &victoryQuit, &defeatRestart, &defeatQuit, &nextLevel})
        SetUsable(*button, on);
    // Has to follow the loop, which has just switched the next-level button along with the others;
    // on the last level this takes it back.
    if (!LevelSelection::NextLevelExists()) SetUsable(nextLevel, false);
}

// The banner is for waves with more enemies to come. With 30 enemies in the match, a wave cleared
// at kill 10 shows it, while the one cleared at kill 30 does not, because the match is then over.
// A player without health left does not see it either.
void MatchGUIController::OnWaveCleared_Actions() {
    GameController* controller = GameController::instance.Get();
    SpawnManager* spawner = SpawnManager::instance.Get();
    // Relies on the controller's kill listener having counted this death already (start order).
    if (controller && spawner && controller->currentHealth > 0 &&
        controller->totalKills < spawner->totalEnemies)
        ShowWaveCleared();
    // Runs whether or not the banner was shown: a cleared wave ends the speed-up, and the button
    // is set to match.
    if (controller) controller->StopTimeForward();
    SetTimeForwardActive(false);
}

void MatchGUIController::ShowWaveCleared() {
    // The clip is kept on the spawner, so without one the banner still plays, but silently.
    if (SpawnManager* spawner = SpawnManager::instance.Get()) {
        engine::Camera* camera = engine::Camera::Main();
        // Played from the main camera's position, or from the world origin when there is no
        // camera.
        const engine::Vec3 at = camera ? camera->GetTransform().Position() : engine::Vec3::Zero();
        AudioFunctions::PlayClipAtPosition(spawner->waveClearedSoundEffect.Get(), at);
    }
    if (engine::AnimationStateMachine* animator = AnimatorOf(waveCleared)) animator->SetTrigger("Show");
}

namespace {

/// The save manager, or null after one warning: the audio buttons have nothing to show or switch.
SaveManager* SaveManagerOrWarn() {
    SaveManager* save = SaveManager::instance.Get();
    if (!save) engine::log::Warning("MatchGuiController: no save manager; the audio buttons do nothing");
    return save;
}

}  // namespace

// The sprites are chosen from the save data and not from what the buttons showed before, so
// repeated calls with the same data give the same picture. That lets both the loaded event and the
// toggles below call it freely.
void MatchGUIController::UpdateAudioButtons() {
    const SaveManager* save = SaveManagerOrWarn();
    if (!save) return;
    const SaveData& data = save->saveData;
    if (musicButton) musicButton->SetSprite(data.musicOn ? musicButtonOn.Get() : musicButtonOff.Get());
    if (soundButton) soundButton->SetSprite(data.soundOn ? soundButtonOn.Get() : soundButtonOff.Get());
    engine::log::Warning("MatchGuiController loaded depending on the following settings " +
                         engine::ToJson(data));
}

// The button's state is read back from the controller after the switch, so it shows what the
// controller settled on and not what the press asked for.
void MatchGUIController::ToggleTimeForward() {
    GameController* controller = GameController::instance.Get();
    if (!controller) return;
    controller->ToggleTimeFoward();
    SetTimeForwardActive(controller->isTimeForwarded);
}

// The refresh comes second so that it reads the setting after the switch. Without a settings
// manager nothing is switched and the buttons are redrawn from the same data.
void MatchGUIController::ToggleMusic() {
    if (SettingsManager* settings = SettingsManager::instance.Get()) settings->ToggleMusic();
    UpdateAudioButtons();
}

void MatchGUIController::ToggleSound() {
    if (SettingsManager* settings = SettingsManager::instance.Get()) settings->ToggleSound();
    UpdateAudioButtons();
}

void MatchGUIController::TogglePauseScreen(bool on) {
    engine::Time& time = engine::Engine::Get().GetTime();
    if (on) {
        // Finished before the scale is set, so that a transition still under way does not
        // overwrite the 0 that pauses the match.
        if (GameController* controller = GameController::instance.Get()) controller->CompleteTimeTransition();
        time.SetTimeScale(0);
    } else {
        // Resuming goes to normal speed, even if the match was sped up before the pause. The
        // physics step is reset with the scale because the speed-up may have changed it.
        time.SetTimeScale(1);
        time.SetPhysicsStep(GameController::kNormalPhysicsStep);
    }
    SetShown(pauseScreen, on);
    SetTimeForwardActive(on);
}

// Changes only the button's animation; the game speed is the caller's business. Being a boolean
// and not a trigger, the parameter keeps its value until the next call.
void MatchGUIController::SetTimeForwardActive(bool active) {
    if (engine::AnimationStateMachine* animator = AnimatorOf(timeForwardButton))
        animator->SetBool("Active", active);
}

void MatchGUIController::LoadLevel(std::string levelName) { StartLoading(levelName); }

// The chosen level is left alone, so the level loader builds the same one again when the scene
// starts.
void MatchGUIController::RestartLevel() { StartLoading(engine::Engine::Get().GetScenes().ActiveName()); }

void MatchGUIController::LoadNextLevel() {
    // The loading test has to come before the level is advanced: otherwise a second press during
    // the load would move on once more, from level 1 to level 3. The second test protects the step
    // through nextLevel below.
    if (IsLoading() || !LevelSelection::NextLevelExists()) return;
    LevelSelection::loadedLevel = LevelSelection::loadedLevel->nextLevel;
    // The next level is played in the same scene; the level loader finds the new choice when that
    // scene is created.
    StartLoading(engine::Engine::Get().GetScenes().ActiveName());
}

// A request that arrives during a load is dropped, not queued.
void MatchGUIController::StartLoading(const std::string& sceneName) {
    if (IsLoading()) return;
    m_loading = StartRoutine(LoadAsynchronously(sceneName));
}

// The name is taken by value because the routine goes on after StartLoading has returned, when a
// reference to the caller's string could dangle.
engine::Routine MatchGUIController::LoadAsynchronously(std::string sceneName) {
    SetShown(loadingScreen, true);
    engine::Engine& engine = engine::Engine::Get();
    if (!engine.GetScenes().Exists(sceneName)) {
        // Waiting for a load that never comes would leave the player on the loading screen.
        engine::log::Error("MatchGUIController: scene '" + sceneName +
                           "' is not in the build; nothing is loaded");
        SetShown(loadingScreen, false);
        co_return;
    }
    const engine::SceneLoadHandle load = engine.GetScenes().LoadAsync(sceneName);
    // Holds the finished scene back, so that the full bar stays visible for delayAfterLoading
    // before the scene changes.
    load->SetAllowActivation(false);
    // The platform stops at 0.9 until the activation is allowed.
    constexpr float kLoadedProgress = 0.9f;
    while (!load->IsDone()) {
        // Scales the held-back range to a full bar: a progress of 0.45 fills half of it and 0.9
        // fills it completely.
        if (engine::UiImage* bar = progressBar.Get()) bar->SetFillAmount(load->Progress() / kLoadedProgress);
        if (load->Progress() >= kLoadedProgress) {
            // Comes before the wait so that the delay also runs out when the load was started from
            // the pause screen.
            engine.GetTime().SetTimeScale(1);  // the match may be paused
            co_await engine::WaitSeconds{delayAfterLoading};
            load->SetAllowActivation(true);
        } else {
            // Gives control back until the next frame, so the interface keeps drawing while the
            // scene loads.
            co_await engine::NextFrame{};
        }
    }
}

}  // namespace game
