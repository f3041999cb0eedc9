/*
 * Plays matches to their end, or into a pause, a restart or a return to the menu, and checks what
 * the game loop does: it scores stars, shows the result, reports, saves, waits to ask for an ad
 * and sets the speed. Simple cases use a bare MatchScene. Those about the result go through
 * ResultMatch, which adds the HUD's widgets after the scene is loaded and before its first frame.
 * The save manager's instance, the default store and the ad counter live outside the scene, so
 * tests clear them or compare with a value taken beforehand.
 */
#include <gtest/gtest.h>

#include "HudWidgets.h"
#include "MatchScene.h"
#include "game/ads/AdsManager.h"
#include "game/frontend/LevelStars.h"
#include "platform/render/Camera.h"
#include "platform/store/Store.h"
#include "toolkit/SequenceBuilder.h"

using namespace match_test;

TEST(GameLoop, TheScoreIsThreeStarsAtFullHealthTwoAboveHalfOneOtherwise) {
    struct Case {
        int max, health, stars;
    };
    // Exactly half is not above half: 10 of 20 gives one star and 11 gives two. With an odd
    // maximum the half is not rounded: of 15 it is 7.5, so 8 gives two stars and 7 gives one.
    const Case cases[] = {{20, 20, 3}, {20, 19, 2}, {20, 11, 2}, {20, 10, 1}, {20, 1, 1},
                          {15, 15, 3}, {15, 14, 2}, {15, 8, 2},  {15, 7, 1}};
    // One running match serves every case, because the score is worked out afresh from the
    // controller's two health fields and overwrites the last one.
    MatchScene m;
    m.Start();
    for (const Case& c : cases) {
        m.controller->maxHealth = c.max;
        m.controller->currentHealth = c.health;
        game::GameLoop::CalculateLevelScore();
        EXPECT_EQ(m.controller->levelScore, c.stars) << c.health << " of " << c.max;
    }
}

TEST(GameLoop, TheStartShowsTheInGameInterface) {
    MatchScene m;
    m.Load();
    // Hidden between loading and the first frame, so only the start hook can have shown it again.
    m.gameUi->SetActive(false);
    m.w.Step();
    EXPECT_TRUE(m.gameUi->ActiveSelf());
}

TEST(GameLoop, AWinHidesTheHudPlaysTheVictorySoundScoresAndReports) {
    MatchScene m({.maxHealth = 20, .levelNumber = 4});
    m.AddWave(0, {{1, 1}});
    // One second of silence: 8000 samples at 8000 per second. The test owns the clip, which
    // therefore lives until the sound has been checked.
    auto victory = engine::AudioClip::Create("victory", 8000, 1, std::vector<float>(8000, 0.0f));
    m.Load();
    auto& camera = m.world().CreateObject("Camera").AddComponent<engine::Camera>();
    // Away from the origin, so that the sound's position below shows it was placed at the camera.
    camera.GetTransform().SetPosition({0, 10, -10});
    m.loop->victorySoundEffect = victory.get();
    m.w.Step(4);  // spawned and started
    m.controller->Damage(3);
    m.HitAllLethally();
    m.w.Step();
    EXPECT_EQ(m.analytics->Calls().back(), "ProgressionEvent(complete, 4, 17)");
    EXPECT_EQ(m.controller->levelScore, 2);
    // The HUD's children are switched off one by one, so each is checked.
    for (engine::Transform* child : m.hud->GetTransform().Children())
        EXPECT_FALSE(child->Owner().ActiveSelf());
    EXPECT_TRUE(m.gameOverUi->ActiveSelf());
    engine::SceneObject* sound = m.world().Find("TempAudio");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetComponent<engine::AudioSource>()->clip.Get(), victory.get());
    EXPECT_EQ(sound->GetTransform().Position(), (engine::Vec3{0, 10, -10}));
}

TEST(GameLoop, ALossDuringTheThirdWaveReportsTwoFinishedWaves) {
    MatchScene m({.maxHealth = 1});
    m.AddWave(0, {{1, 0.1f}});
    m.AddWave(0, {{1, 0.1f}});
    // Three enemies a second apart: half a second into the match this wave is still spawning and
    // does not count as finished.
    m.AddWave(0, {{3, 1}});
    m.Start();
    m.w.Step(m.SecondsToFrames(0.5f));
    // The index starts at 0, so 2 is the third wave.
    ASSERT_EQ(m.spawner->currentWaveIndex, 2);
    m.ArriveAtGoal(*m.Enemies()[0]);
    m.w.Step();
    EXPECT_EQ(m.analytics->Calls().back(), "ProgressionEvent(fail, 4, 2)");
    EXPECT_EQ(m.world().Find("TempAudio"), nullptr) << "no victory sound";
    EXPECT_TRUE(m.gameOverUi->ActiveSelf());
}

TEST(GameLoop, DestroyAllEnemiesMakesEveryEnemyDieWithoutReward) {
    MatchScene m({.startingCoins = 30});
    m.AddWave(0, {{3, 0.1f}});
    // A fourth enemy, a minute away, keeps the match open after the first three have died.
    m.AddWave(60, {{1, 1}});
    m.Start();
    m.w.Step(m.SecondsToFrames(1));
    ASSERT_EQ(m.Enemies().size(), 3u);
    int cleared = 0;
    m.spawner->onWaveCleared.AddListener([&] { ++cleared; });
    m.loop->DestroyAllEnemies();
    m.w.Step();
    EXPECT_TRUE(m.Enemies().empty());
    EXPECT_EQ(m.controller->totalKills, 3);
    // Three deaths in one call clear the wave once, not once for each enemy.
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(m.shop->currentCoins, 30);
    EXPECT_FALSE(m.controller->HasMatchEnded()) << "one wave is still to come";
}

namespace {

/// A match of one wave of `enemies` on level 4 (of 20 health) with the HUD's result screen.
struct ResultMatch {
    // The order matters: the wave has to be there before Load builds the match, and the widgets
    // are built on the loaded scene.
    explicit ResultMatch(int enemies = 1, MatchOptions options = {}) : m(options) {
        m.AddWave(0, {{enemies, 0.1f}});
        m.Load();
        ui = std::make_unique<HudWidgets>(m);
    }
    /// Starts, takes `damage` off the base, then kills every enemy: a win.
    void Win(int damage) {
        // Long enough for a small wave at 0.1 seconds apart to be out completely; an enemy not yet
        // spawned would survive the hit and leave the match open.
        m.w.Step(m.SecondsToFrames(1));
        // The damage has to stay below the base's health, or the match is lost before the enemies
        // die.
        if (damage > 0) m.controller->Damage(damage);
        m.HitAllLethally();
        m.w.Step();
        // A failed assertion here leaves only this helper; the calling test goes on with its own
        // checks.
        ASSERT_TRUE(m.controller->HasMatchEnded());
    }
    // Declared before the widgets, which are built from it, and so destroyed after them.
    MatchScene m;
    std::unique_ptr<HudWidgets> ui;
};

}  // namespace

TEST(GameLoop, AWinOnLevelFourWith17Of20ShowsTwoStarsUnlocksItAndSavesOnce) {
    ResultMatch r;
    // The record starts at level 3, so winning level 4 raises it.
    r.ui->AddSaveManager(r.m, 3);
    r.Win(3);
    EXPECT_EQ(r.m.controller->levelScore, 2);
    EXPECT_TRUE(r.m.hud->victoryPanel->ActiveSelf());
    EXPECT_FALSE(r.m.hud->defeatPanel->ActiveSelf());
    EXPECT_EQ(r.m.hud->stars[0]->color, engine::Color::White());
    EXPECT_EQ(r.m.hud->stars[1]->color, engine::Color::White());
    // A star that was not earned keeps its authored colour; only earned ones turn white.
    EXPECT_EQ(r.m.hud->stars[2]->color, kAuthoredStar);
    EXPECT_EQ(r.ui->save->saveData.lastUnlockedLevel, 4);
    EXPECT_EQ(r.ui->saves, 1);
    EXPECT_EQ(r.m.analytics->Calls().back(), "ProgressionEvent(complete, 4, 17)");
}

TEST(GameLoop, TheStarsShownFollowTheHealthLeft) {
    struct Case {
        int damage, stars;
    };
    // 20, 10, 1 and 11 health left. Half of 20 is 10, so 10 and 11 lie on either side of the step
    // from one star to two.
    for (const Case c : {Case{0, 3}, Case{10, 1}, Case{19, 1}, Case{9, 2}}) {
        ResultMatch r;
        r.Win(c.damage);
        int white = 0;
        for (const auto& star : r.m.hud->stars) white += star->color == engine::Color::White() ? 1 : 0;
        EXPECT_EQ(white, c.stars) << 20 - c.damage << " of 20";
    }
}

TEST(GameLoop, AReplayedLevelNeitherChangesNorSavesTheRecord) {
    ResultMatch r;
    // The record is already past level 4. A win must not lower it to 4, and with nothing changed
    // there is nothing to save.
    r.ui->AddSaveManager(r.m, 5);
    r.Win(0);
    EXPECT_EQ(r.ui->save->saveData.lastUnlockedLevel, 5);
    EXPECT_EQ(r.ui->saves, 0);
    EXPECT_EQ(r.m.analytics->Calls().back(), "ProgressionEvent(complete, 4, 20)");
}

TEST(GameLoop, AWinKeepsTheLevelsBestStarsReplaysIncludedAndAMatchWithoutASaveKeepsNone) {
    engine::Store::CloseDefault();
    engine::Store::UseInMemoryDefault();  // the stars of this test only
    struct Case {
        int damage, best;
    };
    // The cases share one store and their order counts: 17 of 20 stores two stars, 20 raises that
    // to three, and 5, worth one star, must leave the three in place.
    for (const Case c : {Case{3, 2}, Case{0, 3}, Case{15, 3}}) {
        ResultMatch r;
        // Level 4 is already unlocked, so the stars have to be kept even though the record itself
        // does not change.
        r.ui->AddSaveManager(r.m, 4);
        r.Win(c.damage);
        EXPECT_EQ(game::LevelStars::Best(4), c.best) << 20 - c.damage << " of 20";
    }
    // Starts again with an empty store; the stars kept above would otherwise make the key check
    // below fail.
    engine::Store::CloseDefault();
    engine::Store::UseInMemoryDefault();
    {
        ResultMatch r;
        game::SaveManager::instance = nullptr;
        r.Win(0);
        EXPECT_FALSE(engine::Store::Default().HasKey(game::LevelStars::kStoreKey));
    }
    // The in-memory store must not stay behind as the default for the tests that follow.
    engine::Store::CloseDefault();
}

TEST(GameLoop, AWinWithNoSaveManagerSkipsTheSaveWithOneWarning) {
    ResultMatch r;
    // The instance is static, so one left by an earlier test would hide the case without a
    // manager.
    game::SaveManager::instance = nullptr;
    r.Win(0);
    EXPECT_EQ(
        r.m.log.Count(engine::LogLevel::Warning, "GameLoop: no save manager; the won level is not saved"), 1);
    EXPECT_TRUE(r.m.hud->victoryPanel->ActiveSelf());
}

TEST(GameLoop, ALossShowsTheDefeatPanelAndSavesNothing) {
    // One enemy reaches the goal and takes the only health point; the other is still on the field
    // when the match is lost.
    ResultMatch r(2, {.maxHealth = 1});
    r.ui->AddSaveManager(r.m, 3);
    r.m.w.Step(r.m.SecondsToFrames(1));
    r.m.ArriveAtGoal(*r.m.Enemies()[0]);
    r.m.w.Step();
    EXPECT_TRUE(r.m.hud->defeatPanel->ActiveSelf());
    EXPECT_FALSE(r.m.hud->victoryPanel->ActiveSelf());
    EXPECT_EQ(r.ui->saves, 0);
    EXPECT_EQ(r.m.analytics->Calls().back(), "ProgressionEvent(fail, 4, 1)");
}

TEST(GameLoop, TheResultButtonsStayUnusableThroughTheWaitAndTheNoteGoesWithTheAd) {
    for (const bool lastLevel : {false, true}) {
        ResultMatch r;
        game::Level next;
        if (!lastLevel) r.m.level->nextLevel = &next;
        r.Win(0);
        // One flag for each of the five result buttons. The third is the one for the next level,
        // which stays unusable after the last level even when the wait is over.
        const std::vector<bool> none(5, false);
        EXPECT_EQ(r.ui->Usable(r.m), none);
        ASSERT_TRUE(r.ui->note->ActiveSelf());
        EXPECT_TRUE(r.ui->note->ActiveInHierarchy()) << "shown with the game-over interface";
        // The wait is 3 seconds: 2.9 stops just short of it and the 0.2 below goes past it.
        r.m.w.Step(r.m.SecondsToFrames(2.9f));
        EXPECT_EQ(r.ui->Usable(r.m), none) << "still waiting";
        EXPECT_TRUE(r.ui->note->ActiveSelf());
        r.m.w.Step(r.m.SecondsToFrames(0.2f));  // no ad is ready: the callback comes at once
        EXPECT_EQ(r.ui->Usable(r.m), (std::vector<bool>{true, true, !lastLevel, true, true}))
            << (lastLevel ? "last level" : "with a next level");
        EXPECT_FALSE(r.ui->note->ActiveSelf());
    }
}

TEST(GameLoop, TheAdWaitRunsOnScaledTime) {
    ResultMatch r;
    r.Win(0);
    r.m.loop->GUI_PauseGame(true);
    // Five seconds of frames would outlast the wait if it ran on real time. After resuming, nearly
    // all of the 3 seconds are still to come, hence the 3.1 below.
    r.m.w.Step(r.m.SecondsToFrames(5));
    EXPECT_TRUE(r.ui->note->ActiveSelf()) << "paused: the 3 seconds have not passed";
    r.m.loop->GUI_PauseGame(false);
    r.m.w.Step(r.m.SecondsToFrames(3.1f));
    EXPECT_FALSE(r.ui->note->ActiveSelf());
}

TEST(GameLoop, ASceneLoadDuringTheWaitDropsTheAdRequest) {
    ResultMatch r;
    r.Win(0);
    r.m.w.engine.GetScenes().Register("Elsewhere", [](engine::Engine&) {});
    // Load only asks for the change, which happens in the next frame; the name is checked so that
    // the rest does not run in the old scene.
    ASSERT_TRUE(r.m.w.engine.GetScenes().Load("Elsewhere"));
    r.m.w.Step();
    ASSERT_EQ(r.m.w.engine.GetScenes().ActiveName(), "Elsewhere");
    // The counter is static and may hold requests from earlier tests, so it is compared with
    // itself and not with 0.
    const std::int32_t requested = game::AdsManager::adsPlayed();
    r.m.w.Step(r.m.SecondsToFrames(4));
    EXPECT_EQ(game::AdsManager::adsPlayed(), requested);
    ASSERT_TRUE(DorvanTools::SequencerTools::instance);
    // The sequencer outlives the scene, but the waiting sequence is gone from it: the load dropped
    // the wait instead of letting it run out.
    EXPECT_TRUE(DorvanTools::SequencerTools::instance->Sequences().empty());
}

TEST(GameLoop, TheAdStepDoesNothingOnceTheGameLoopIsGone) {
    ResultMatch r;
    r.Win(0);
    const std::int32_t requested = game::AdsManager::adsPlayed();
    r.m.world().Destroy(r.m.loop->Owner());
    // Unlike after a scene load, the scene is still there and the 3 seconds pass. The step then
    // finds no game loop, asks for no ad and leaves the buttons as they were.
    r.m.w.Step(r.m.SecondsToFrames(4));
    EXPECT_EQ(game::AdsManager::adsPlayed(), requested);
    EXPECT_EQ(r.ui->Usable(r.m), std::vector<bool>(5, false));
}

TEST(GameLoop, DestroyAllEnemiesCountsAnEnemyAlreadyDyingOnce) {
    MatchScene m;
    m.AddWave(0, {{3, 0.1f}});
    m.AddWave(60, {{1, 1}});
    m.Start();
    m.w.Step(m.SecondsToFrames(1));
    ASSERT_EQ(m.Enemies().size(), 3u);
    // Killed earlier in this frame: its death has started, it is removed at the frame's end.
    m.loop->StartRoutine(m.Enemies()[0]->GetComponent<game::EnemyStats>()->Die(0, true));
    m.loop->DestroyAllEnemies();
    m.w.Step();
    EXPECT_EQ(m.controller->totalKills, 3);
    EXPECT_FALSE(m.controller->HasMatchEnded()) << "a double count would reach the 4 enemies of the level";
}

TEST(GameLoop, PausingDuringASpeedUpStopsTimeAndResumingReturnsToNormalSpeed) {
    MatchScene m;
    m.AddWave(0, {{1, 1}});
    m.Load();
    HudWidgets ui(m);
    m.w.Step(3);
    m.hud->ToggleTimeForward();
    m.w.Step(5);  // the real-time transition is under way
    ASSERT_GT(m.w.Time().TimeScale(), 1.0f);
    ASSERT_LT(m.w.Time().TimeScale(), 3.0f);
    m.loop->GUI_PauseGame(true);
    EXPECT_TRUE(ui.pause->ActiveSelf());
    // Longer than the rest of the half-second transition, which runs on real time and so is not
    // held up by a time scale of 0.
    m.w.Step(m.SecondsToFrames(1));
    EXPECT_FLOAT_EQ(m.w.Time().TimeScale(), 0.0f) << "the transition cannot lift the pause";
    m.loop->GUI_PauseGame(false);
    EXPECT_FALSE(ui.pause->ActiveSelf());
    EXPECT_FLOAT_EQ(m.w.Time().TimeScale(), 1.0f);
    EXPECT_FLOAT_EQ(m.w.Time().PhysicsStep(), 0.06f) << "this resume leaves the step as time-forward set it";
    EXPECT_TRUE(m.controller->isTimeForwarded);
}

TEST(GameLoop, RestartAndReturnToTheMenuStartAtNormalSpeed) {
    for (const bool restart : {true, false}) {
        MatchScene m;
        m.AddWave(0, {{1, 1}});
        m.Start();
        int menuLoads = 0;
        m.w.engine.GetScenes().Register("MainMenu", [&](engine::Engine&) { ++menuLoads; });
        m.hud->ToggleTimeForward();
        // More than the half second of the speed-up, so both values have reached triple speed
        // before the command has to undo them.
        m.w.Step(m.SecondsToFrames(1));
        ASSERT_FLOAT_EQ(m.w.Time().PhysicsStep(), 0.06f);
        // The ID is kept instead of the pointer, as the old controller is destroyed with its scene
        // and the new one could sit at the same address.
        const engine::InstanceId oldController = m.controller->GetInstanceId();
        if (restart) {
            m.loop->GUI_RestartGame();
        } else {
            m.loop->GUI_ReturnToMainMenu();
        }
        // Checked before any frame runs, so the command itself sets both values; they are checked
        // again once the new scene is running.
        EXPECT_FLOAT_EQ(m.w.Time().TimeScale(), 1.0f);
        EXPECT_FLOAT_EQ(m.w.Time().PhysicsStep(), 0.02f);
        m.w.Step(2);
        if (restart) {
            ASSERT_TRUE(game::GameController::instance);
            EXPECT_NE(game::GameController::instance->GetInstanceId(), oldController)
                << "the match scene again";
            EXPECT_EQ(game::LevelSelection::loadedLevel.Get(), m.level) << "the same level";
        } else {
            EXPECT_EQ(m.w.engine.GetScenes().ActiveName(), "MainMenu");
            EXPECT_EQ(menuLoads, 1);
        }
        EXPECT_FLOAT_EQ(m.w.Time().TimeScale(), 1.0f);
        EXPECT_FLOAT_EQ(m.w.Time().PhysicsStep(), 0.02f);
    }
}

TEST(GameLoop, AMatchStartsAtNormalSpeedWhateverTheLastOneLeft) {
    MatchScene m;
    m.AddWave(0, {{1, 1}});
    // The two values that triple speed leaves behind, 3 and 3 * 0.02 = 0.06; the start has to put
    // back both.
    m.w.Time().SetTimeScale(3);
    m.w.Time().SetPhysicsStep(0.06f);
    m.Start();
    EXPECT_FLOAT_EQ(m.w.Time().TimeScale(), 1.0f);
    EXPECT_FLOAT_EQ(m.w.Time().PhysicsStep(), 0.02f);
}

TEST(GameLoop, TheOptionsCommandTogglesTheOptionsPanel) {
    MatchScene m;
    m.Load();
    HudWidgets ui(m);
    m.w.Step();
    // The panel starts hidden, so the first call shows it and the second hides it again.
    m.loop->GUI_ToggleOptionsMenu();
    EXPECT_TRUE(ui.options->ActiveSelf());
    m.loop->GUI_ToggleOptionsMenu();
    EXPECT_FALSE(ui.options->ActiveSelf());
}
