/*
 * Drives the match HUD through its public commands and checks the texts, panels, buttons, time
 * scale, audio switches and scene loads that follow. A typical test loads a MatchScene, adds the
 * helper widgets, and then steps once so that the start hooks run with everything in place. After
 * that it calls a command and steps on when the effect needs frames. HudExtras supplies the
 * animated banner and button, HudWidgets the panels and loading screen, and LoadingMatch a second
 * scene to switch to.
 */
#include <gtest/gtest.h>

#include "HudWidgets.h"
#include "MatchScene.h"
#include "game/frontend/SettingsManager.h"
#include "platform/anim/Anim.h"

using namespace match_test;

namespace {

/// The HUD's banner and time-forward button with state machines carrying the parameters the HUD
/// sets, and a wave-cleared sound.
struct HudExtras {
    // Created after the load, because it needs the HUD and the spawner, and before the first step
    // in the tests that step.
    explicit HudExtras(MatchScene& m) {
        controller.parameters.push_back({"Show", engine::AnimationParameterKind::Trigger});
        controller.parameters.push_back({"Active", engine::AnimationParameterKind::Bool});
        // 16000 samples at 8000 per second on one channel make two seconds of silence, far longer
        // than the few frames between a clearing and the count.
        clip = engine::AudioClip::Create("cleared", 8000, 1, std::vector<float>(16000, 0.0f));
        engine::SceneObject& banner = m.world().CreateObject("WaveCleared", &m.hud->GetTransform());
        bannerAnimator = &banner.AddComponent<engine::AnimationStateMachine>();
        bannerAnimator->controller = &controller;
        engine::SceneObject& button = m.world().CreateObject("TimeForward", &m.hud->GetTransform());
        auto& b = button.AddComponent<engine::UiButton>();
        buttonAnimator = &button.AddComponent<engine::AnimationStateMachine>();
        buttonAnimator->controller = &controller;
        m.hud->waveCleared = &banner;
        m.hud->timeForwardButton = &b;
        m.spawner->waveClearedSoundEffect = clip.get();
    }
    /// Temporary sound objects playing the wave-cleared clip.
    int ClearedSounds(MatchScene& m) const {
        int n = 0;
        // Matching both the clip and the object name keeps other audio sources out of the count.
        for (auto* s : m.world().FindAll<engine::AudioSource>())
            if (s->clip.Get() == clip.get() && s->GetName() == "TempAudio") ++n;
        return n;
    }
    // Both state machines point at this one controller, which is why it declares the banner's
    // trigger and the button's switch together.
    engine::AnimationController controller;
    std::unique_ptr<engine::AudioClip> clip;
    engine::Ref<engine::AnimationStateMachine> bannerAnimator, buttonAnimator;
};

}  // namespace

TEST(MatchGUIController, ShowsHealthCoinsAndTheSkipTimerAsDecimalText) {
    MatchScene m;
    m.Start();
    m.hud->SetHealth(7);
    m.hud->SetCoins(120);
    m.hud->SetSkipButtonTime(12);
    EXPECT_EQ(m.healthText->GetText(), "7");
    EXPECT_EQ(m.coinsText->GetText(), "120");
    EXPECT_EQ(m.waveTimer->GetText(), "12s");
}

TEST(MatchGUIController, ClearingAWaveDuringASpeedUpShowsTheBannerAndReturnsToNormalSpeed) {
    MatchScene m;
    m.AddWave(0, {{1, 1}});
    // The delay of 30 seconds keeps the second wave away, so killing the first enemy clears a wave
    // without ending the match.
    m.AddWave(30, {{1, 1}});
    m.Load();
    HudExtras extras(m);
    m.w.Step(3);
    m.hud->ToggleTimeForward();
    EXPECT_TRUE(extras.buttonAnimator->GetBool("Active"));
    // Ten frames bring the scale above 1, so the clearing has a speed-up to undo.
    m.w.Step(10);
    ASSERT_GT(m.w.Time().TimeScale(), 1.0f);
    m.HitAllLethally();
    m.w.Step();
    EXPECT_FLOAT_EQ(m.w.Time().TimeScale(), 1.0f);
    // The physics step has to come back along with the time scale, or physics would go on at the
    // step used for the speed-up.
    EXPECT_FLOAT_EQ(m.w.Time().PhysicsStep(), 0.02f);
    EXPECT_FALSE(m.controller->isTimeForwarded);
    EXPECT_FALSE(extras.buttonAnimator->GetBool("Active"));
    EXPECT_TRUE(extras.bannerAnimator->GetBool("Show"));
    EXPECT_EQ(extras.ClearedSounds(m), 1);
    m.w.Step(40);  // the dropped transition does not come back
    EXPECT_FLOAT_EQ(m.w.Time().TimeScale(), 1.0f);
}

TEST(MatchGUIController, TheDeathThatWinsTheMatchShowsNoWaveClearedBanner) {
    MatchScene m;
    m.AddWave(0, {{1, 1}});
    // With no delay and 0.2 seconds between the two spawns, all three enemies are out within the
    // one second stepped below.
    m.AddWave(0, {{2, 0.2f}});
    m.Load();
    HudExtras extras(m);
    m.w.Step(m.SecondsToFrames(1));
    ASSERT_EQ(m.Enemies().size(), 3u);
    // Kills only the first wave's enemy, so that wave is cleared while the match goes on.
    m.Enemies()[0]->GetComponent<game::EnemyStats>()->Damage(100);
    m.w.Step();
    ASSERT_EQ(extras.ClearedSounds(m), 1);  // the first wave's clearing
    // The trigger stays set from the first clearing. Without this reset, the check after the win
    // could not tell an old banner from a new one.
    extras.bannerAnimator->ResetTrigger("Show");
    // The last two die in the same frame; the last death clears the last wave and wins.
    m.HitAllLethally();
    m.w.Step();
    ASSERT_TRUE(m.controller->HasMatchEnded());
    EXPECT_FALSE(extras.bannerAnimator->GetBool("Show"));
    // Still the one sound of the first wave, so the winning death added none.
    EXPECT_EQ(extras.ClearedSounds(m), 1);
}

TEST(MatchGUIController, TheTimeForwardButtonShowsTheSwitch) {
    MatchScene m;
    m.Load();
    HudExtras extras(m);
    m.w.Step();
    m.hud->ToggleTimeForward();
    EXPECT_TRUE(extras.buttonAnimator->GetBool("Active"));
    // The second call comes without a step in between and must undo the first at once.
    m.hud->ToggleTimeForward();
    EXPECT_FALSE(extras.buttonAnimator->GetBool("Active"));
    EXPECT_FALSE(m.controller->isTimeForwarded);
}

TEST(MatchGUIController, TheWaveLabelsAndTheSkipCountdownReadAsTheyShould) {
    MatchScene m;
    m.AddWave(0, {{1, 1}});
    m.AddWave(30, {{1, 1}});
    m.Start();
    m.hud->SetWaveCount(2, 5);
    EXPECT_EQ(m.waveCounter->GetText(), "WAVE (2/5)");
    m.hud->SetWaveText("STARTING (3)");
    EXPECT_EQ(m.waveCounter->GetText(), "STARTING (3)");
    m.w.Step(2);  // the first wave is under way; the second is counted down on the skip button
    // Less one frame, the cooldown is still above 12.5, so the expected 12s shows that the seconds
    // are cut and not rounded, which would give 13s.
    m.spawner->waveCooldown = 12.7f;
    m.w.Step();
    EXPECT_EQ(m.waveTimer->GetText(), "12s");
    m.hud->ToggleSkipButton(true);
    m.hud->ToggleWaveStartButton(false);
    EXPECT_TRUE(m.skipButton->ActiveSelf());
    EXPECT_FALSE(m.startButton->ActiveSelf());
}

TEST(MatchGUIController, PauseStopsTimeAndResumeReturnsToNormalSpeedLeavingTheSwitch) {
    MatchScene m;
    m.AddWave(0, {{1, 1}});
    m.Load();
    HudExtras extras(m);
    HudWidgets ui(m);
    m.w.Step(3);
    m.hud->ToggleTimeForward();
    m.w.Step(5);  // mid-transition
    m.hud->TogglePauseScreen(true);
    EXPECT_TRUE(ui.pause->ActiveSelf());
    // Pausing leaves the button lit; it is resuming that puts it out.
    EXPECT_TRUE(extras.buttonAnimator->GetBool("Active"));
    // A whole second of frames shows that the interrupted speed-up does not lift the scale off
    // zero during the pause.
    m.w.Step(m.SecondsToFrames(1));
    EXPECT_FLOAT_EQ(m.w.Time().TimeScale(), 0.0f);
    m.hud->TogglePauseScreen(false);
    EXPECT_FALSE(ui.pause->ActiveSelf());
    EXPECT_FALSE(extras.buttonAnimator->GetBool("Active"));
    EXPECT_FLOAT_EQ(m.w.Time().TimeScale(), 1.0f);
    EXPECT_FLOAT_EQ(m.w.Time().PhysicsStep(), 0.02f);
    EXPECT_TRUE(m.controller->isTimeForwarded) << "the switch is left as it was";
    // Nor may the speed-up pick up again after the resume, although the switch still reads true.
    m.w.Step(m.SecondsToFrames(1));
    EXPECT_FLOAT_EQ(m.w.Time().TimeScale(), 1.0f);
}

TEST(MatchGUIController, TheVictoryPanelColoursTheStarsOfTheScore) {
    MatchScene m;
    m.Load();
    HudWidgets ui(m);
    m.w.Step();
    // The score is written directly, since no match is played here.
    m.controller->levelScore = 2;
    m.hud->ToggleVictoryPanel(true);
    EXPECT_TRUE(m.hud->victoryPanel->ActiveSelf());
    EXPECT_FALSE(m.hud->defeatPanel->ActiveSelf());
    EXPECT_EQ(m.hud->stars[0]->color, engine::Color::White());
    EXPECT_EQ(m.hud->stars[1]->color, engine::Color::White());
    EXPECT_EQ(m.hud->stars[2]->color, kAuthoredStar);
    EXPECT_FALSE(ui.victoryAnimator->GetBool("Close"));
    EXPECT_FALSE(m.hud->nextLevel->IsInteractable()) << "the level has no next level";

    m.hud->ToggleVictoryPanel(false);
    EXPECT_TRUE(ui.victoryAnimator->GetBool("Close"));
    // Closing only fires the Close trigger. The panel object stays active, and it is the defeat
    // panel that later switches it off.
    EXPECT_TRUE(m.hud->victoryPanel->ActiveSelf());

    m.hud->ToggleDefeatPanel(true);
    EXPECT_TRUE(m.hud->defeatPanel->ActiveSelf());
    EXPECT_FALSE(m.hud->victoryPanel->ActiveSelf());
}

TEST(MatchGUIController, AShortStarListColoursOnlyTheStarsItHas) {
    MatchScene m;
    m.Load();
    HudWidgets ui(m);
    m.w.Step();
    // With a score of 3 and two stars left, the colouring has to stop at the end of the list;
    // going by the score alone would read past it.
    m.hud->stars.resize(2);
    m.controller->levelScore = 3;
    m.hud->ToggleVictoryPanel(true);
    EXPECT_EQ(m.hud->stars[1]->color, engine::Color::White());
}

TEST(MatchGUIController, TheResultButtonsFollowTheSwitchAndNextLevelNeedsANextLevel) {
    struct Case {
        bool on, hasNext;
        std::vector<bool> usable;  // victory restart, quit, next level, defeat restart, quit
    };
    // A button is usable when the switch is on, and next level also needs a next level to exist.
    // In the last case the switch is off, so having a next level does not help.
    const Case cases[] = {{true, true, {true, true, true, true, true}},
                          {true, false, {true, true, false, true, true}},
                          {false, true, {false, false, false, false, false}}};
    for (const Case& c : cases) {
        MatchScene m;
        game::Level next;
        if (c.hasNext) m.level->nextLevel = &next;
        m.Load();
        HudWidgets ui(m);
        m.w.Step();
        // Setting the opposite state first makes the second call a real change, so a case cannot
        // pass merely because the buttons started out that way.
        m.hud->ToggleGameOverButtons(!c.on);
        m.hud->ToggleGameOverButtons(c.on);
        EXPECT_EQ(ui.Usable(m), c.usable) << "on " << c.on << ", next level " << c.hasNext;
    }
}

TEST(MatchGUIController, TheAudioButtonsShowTheSavedSwitchesAndLogTheRecord) {
    struct Case {
        bool musicOn, soundOn;
    };
    // One switch is on and the other off in each case, so mixing up music and sound would show.
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        MatchScene m;
        m.Load();
        HudWidgets ui(m);
        game::SaveManager& save = ui.AddSaveManager(m, 2);
        save.saveData.musicOn = c.musicOn;
        save.saveData.soundOn = c.soundOn;
        m.w.Step();
        m.hud->UpdateAudioButtons();
        EXPECT_EQ(ui.music->sprite.Get(), c.musicOn ? ui.musicOn.get() : ui.musicOff.get());
        EXPECT_EQ(ui.sound->sprite.Get(), c.soundOn ? ui.soundOn.get() : ui.soundOff.get());
        const std::string json = std::string("{\"gamesPlayed\":0,\"lastUnlockedLevel\":2,\"musicOn\":") +
                                 (c.musicOn ? "true" : "false") +
                                 ",\"soundOn\":" + (c.soundOn ? "true" : "false") + "}";
        // Exactly one such line means that the explicit update logged it and the first step did
        // not.
        EXPECT_EQ(m.log.Count(engine::LogLevel::Warning,
                              "MatchGuiController loaded depending on the following settings " + json),
                  1);
    }
}

TEST(MatchGUIController, TheAudioCommandsSwitchTheSettingsAndTheButtonsFollow) {
    MatchScene m;
    m.Load();
    HudWidgets ui(m);
    game::SaveManager& save = ui.AddSaveManager(m, 0);
    save.saveData.musicOn = true;
    save.saveData.soundOn = true;
    // Added before the first step, so the settings manager is there when the HUD's start hook
    // runs.
    m.world().CreateObject("Settings").AddComponent<game::SettingsManager>();
    m.w.Step();
    m.hud->ToggleMusic();
    EXPECT_FALSE(save.saveData.musicOn);
    EXPECT_TRUE(save.saveData.soundOn);
    EXPECT_EQ(ui.music->sprite.Get(), ui.musicOff.get());
    m.hud->ToggleSound();
    EXPECT_FALSE(save.saveData.soundOn);
    EXPECT_EQ(ui.sound->sprite.Get(), ui.soundOff.get());
    // Only the music is switched back on, which shows that the command flips the saved value
    // instead of just clearing it.
    m.hud->ToggleMusic();
    EXPECT_TRUE(save.saveData.musicOn);
    EXPECT_EQ(ui.music->sprite.Get(), ui.musicOn.get());
}

TEST(MatchGUIController, WithNoSaveManagerTheAudioCommandsOnlyWarn) {
    MatchScene m;
    m.Load();
    HudWidgets ui(m);
    m.w.Step();
    // Cleared after the start, so the warnings counted below come from the commands themselves.
    game::SaveManager::instance = nullptr;
    const std::string warning = "MatchGuiController: no save manager; the audio buttons do nothing";
    m.hud->UpdateAudioButtons();
    EXPECT_EQ(m.log.Count(engine::LogLevel::Warning, warning), 1);
    m.hud->ToggleMusic();
    m.hud->ToggleSound();
    // One from the update and one from each toggle: 1 + 2 = 3.
    EXPECT_EQ(m.log.Count(engine::LogLevel::Warning, warning), 3) << "one each";
    EXPECT_EQ(ui.music->sprite.Get(), nullptr);
    EXPECT_FALSE(m.log.Contains("loaded depending on the following settings"));
}

TEST(MatchGUIController, TheStartSubscribesToTheFieldsAndTheSingletonsSettingsEvents) {
    MatchScene m;
    m.Load();
    HudWidgets ui(m);
    // Without a save manager the update would log its warning instead of the line counted below.
    ui.AddSaveManager(m, 0);
    auto& settings = m.world().CreateObject("Settings").AddComponent<game::SettingsManager>();
    // Points the field at the same manager as the singleton, so one event reaches the HUD through
    // both subscriptions.
    m.hud->settingsManager = &settings;
    m.w.Step();
    // Marks the end of the log so far, so that only lines caused by the event are counted.
    const std::size_t before = m.log.Lines().size();
    settings.onSettingsLoaded.Invoke();
    int updates = 0;
    const std::vector<engine::LogCapture::Line> lines = m.log.Lines();
    for (std::size_t i = before; i < lines.size(); ++i)
        updates += lines[i].text.starts_with("MatchGuiController loaded depending") ? 1 : 0;
    // Two updates, as the HUD does not merge the two subscriptions when both lead to one manager.
    EXPECT_EQ(updates, 2) << "the field and the singleton are the same manager";
}

namespace {

/// A match scene with the HUD's widgets and a second scene to load, counting its loads.
struct LoadingMatch {
    // The load comes first because the widgets need the scene's HUD, and the step comes last so
    // that the start hooks see the widgets and the delay.
    LoadingMatch() {
        m.Load();
        ui = std::make_unique<HudWidgets>(m);
        m.hud->delayAfterLoading = 0.5f;
        // The loader counts through this struct's address, so a LoadingMatch has to stay where it
        // was built.
        m.w.engine.GetScenes().Register("Next", [this](engine::Engine&) { ++nextLoads; });
        m.w.Step();
    }
    bool Switched() const { return nextLoads > 0; }
    MatchScene m;
    // Held by pointer because it can only be built after m has loaded. Declared after m, it is
    // also destroyed first, while the scene still exists.
    std::unique_ptr<HudWidgets> ui;
    int nextLoads = 0;
};

}  // namespace

TEST(MatchGUIController, TheLoadingBarIsFullAtNinetyPercentAndTheSceneFollowsTheDelayEvenWhenPaused) {
    LoadingMatch l;
    l.m.hud->TogglePauseScreen(true);
    l.m.hud->LoadLevel("Next");
    EXPECT_TRUE(l.ui->loading->ActiveSelf());
    EXPECT_FLOAT_EQ(l.ui->bar->FillAmount(), 0.0f);
    l.m.w.Step(2);  // loaded up to 0.9 at the first frame's end, read in the second frame
    EXPECT_FLOAT_EQ(l.ui->bar->FillAmount(), 1.0f);
    EXPECT_FLOAT_EQ(l.m.w.Time().TimeScale(), 1.0f) << "the pause is lifted to count the delay";
    // 0.4 seconds is short of the 0.5 second delay; the further 0.2 takes it to 0.6, past the
    // delay, and the scene switches.
    l.m.w.Step(l.m.SecondsToFrames(0.4f));
    EXPECT_FALSE(l.Switched());
    l.m.w.Step(l.m.SecondsToFrames(0.2f));
    EXPECT_TRUE(l.Switched());
    EXPECT_EQ(l.m.w.engine.GetScenes().ActiveName(), "Next");
}

TEST(MatchGUIController, LoadCommandsWaitForTheRunningLoadSoNextLevelMovesOnOnce) {
    LoadingMatch l;
    game::Level five, six;
    five.level = 5;
    six.level = 6;
    l.m.level->nextLevel = &five;
    // The chain to a sixth level makes a second advance visible: if the repeated command were
    // obeyed, the slot would hold six instead of five.
    five.nextLevel = &six;
    l.m.hud->LoadNextLevel();
    l.m.hud->LoadNextLevel();
    l.m.hud->RestartLevel();
    l.m.hud->LoadLevel("Next");
    EXPECT_EQ(game::LevelSelection::loadedLevel.Get(), &five);
    // One second is well past the half-second delay, so a load that had been queued behind the
    // first would have had time to start.
    l.m.w.Step(l.m.SecondsToFrames(1));
    EXPECT_EQ(l.m.w.engine.GetScenes().ActiveName(), "SampleScene");
    EXPECT_FALSE(l.Switched());
    EXPECT_EQ(game::LevelSelection::loadedLevel.Get(), &five);
}

TEST(MatchGUIController, NextLevelOnTheLastLevelDoesNothing) {
    LoadingMatch l;
    l.m.hud->LoadNextLevel();
    EXPECT_FALSE(l.m.hud->IsLoading());
    EXPECT_FALSE(l.ui->loading->ActiveSelf());
    // The chosen level has to stay as it was. Emptying the slot would leave a later restart with
    // nothing to load.
    EXPECT_EQ(game::LevelSelection::loadedLevel.Get(), l.m.level);
}

TEST(MatchGUIController, ASceneNotInTheBuildLogsAnErrorAndHidesTheLoadingScreen) {
    LoadingMatch l;
    l.m.hud->LoadLevel("Nowhere");
    EXPECT_FALSE(l.ui->loading->ActiveSelf());
    EXPECT_FALSE(l.m.hud->IsLoading());
    EXPECT_EQ(l.m.log.Count(engine::LogLevel::Error,
                            "MatchGUIController: scene 'Nowhere' is not in the build; nothing is loaded"),
              1);
    // The failed attempt must not leave the HUD marked as loading, because load commands are
    // ignored while a load is running.
    l.m.hud->LoadLevel("Next");  // a later load goes ahead
    l.m.w.Step(l.m.SecondsToFrames(1));
    EXPECT_TRUE(l.Switched());
}

TEST(MatchGUIController, TheCheckerWantsTheAnimatedPartsThreeStarsAndTheNoteBelowTheRoot) {
    // Runs the check rules registered for the HUD's type on this one object and keeps just the
    // field names, so the expectations do not depend on the message wording.
    auto fields = [](const game::MatchGUIController& hud) {
        engine::CheckReport report;
        for (const engine::CheckRule* rule : hud.Type().CheckRules()) (*rule)(hud, report);
        std::vector<std::string> out;
        for (const engine::CheckFinding& f : report.Findings()) out.push_back(f.field);
        return out;
    };
    MatchScene m;
    m.Load();
    HudExtras extras(m);
    HudWidgets ui(m);
    // The complete setup must give no findings, so that the three reported below come from the
    // three changes made next.
    EXPECT_TRUE(fields(*m.hud).empty());

    m.hud->stars.pop_back();
    ui.note->GetTransform().SetParent(&m.hud->GetTransform());
    // This controller declares only Close, so the button's state machine no longer has the Active
    // parameter that the HUD sets.
    m.hud->timeForwardButton->Owner().GetComponent<engine::AnimationStateMachine>()->controller =
        &ui.panelController;
    // Comparing whole lists checks the order as well: the button comes first although it was
    // changed last, and no other field may be reported.
    EXPECT_EQ(fields(*m.hud),
              (std::vector<std::string>{"MatchGUIController.timeForwardButton", "MatchGUIController.stars",
                                        "MatchGUIController.adLoadingTXT"}));
}
