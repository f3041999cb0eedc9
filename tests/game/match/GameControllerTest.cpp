/*
 * Plays small matches in a MatchScene and checks how the controller keeps health, ends the match
 * and changes the game's speed. A test adds its waves first, loads or starts the scene, then
 * advances it frame by frame and reads the controller, the health text and the recorded analytics
 * calls. A match ends inside the call that decides it, either the damage that uses up the health
 * or the last death, and later damage or deaths must not end it again. The reported score is the
 * health left after a win and the number of waves that finished spawning after a loss. Speed
 * changes run over real time, 60 frames to the second, and scale the physics step together with
 * the time.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "MatchScene.h"

using namespace match_test;

namespace {

// Matches the whole text, arguments included, so a call with another score is not counted.
int CountCalls(const engine::RecordingAnalytics& a, const std::string& call) {
    return static_cast<int>(std::count(a.Calls().begin(), a.Calls().end(), call));
}

}  // namespace

TEST(GameController, MatchStartSetsFullHealthRaisesStartedAndReportsTheLevel) {
    MatchScene m({.maxHealth = 20, .levelNumber = 4});
    m.AddWave(5, {{3, 1}});
    m.Load();
    m.w.Time().SetTimeScale(0.5f);  // left over from a paused menu; the start sets it back
    // Load only builds the scene; the start hooks that set the health and report the level run in
    // this first frame.
    m.w.Step();
    EXPECT_EQ(m.controller->currentHealth, 20);
    EXPECT_EQ(m.healthText->GetText(), "20");
    EXPECT_EQ(m.gameStartedCount, 1);
    EXPECT_FLOAT_EQ(m.w.Time().TimeScale(), 1.0f);
    EXPECT_EQ(m.analytics->Calls(), (std::vector<std::string>{"ProgressionEvent(start, 4)"}));
    EXPECT_FALSE(m.controller->isTimeForwarded);
    EXPECT_EQ(m.controller->totalKills, 0);
}

TEST(GameController, DamageTakesHealthOffAndNeverShowsLessThanZero) {
    struct Case {
        int damage;
        int health;
        bool lost;
    };
    // With 5 health, 7 damage would give -2 and is held at 0. Reaching exactly 0 is already a
    // loss, as the case with 5 damage shows.
    for (const Case c : {Case{2, 3, false}, Case{0, 5, false}, Case{5, 0, true}, Case{7, 0, true}}) {
        SCOPED_TRACE(c.damage);
        MatchScene m({.maxHealth = 5});
        // The wave is so far off that no enemy takes part, and the loss is reported with 0
        // finished waves.
        m.AddWave(100, {{3, 1}});
        m.Start();
        m.controller->Damage(c.damage);
        // No frame runs after Damage: the health, the text, the event and the interface have all
        // changed by the time it returns.
        EXPECT_EQ(m.controller->currentHealth, c.health);
        EXPECT_EQ(m.healthText->GetText(), std::to_string(c.health));
        EXPECT_EQ(m.controller->HasMatchEnded(), c.lost);
        EXPECT_EQ(m.gameEndedCount, c.lost ? 1 : 0);
        EXPECT_EQ(CountCalls(*m.analytics, "ProgressionEvent(fail, 4, 0)"), c.lost ? 1 : 0);
        EXPECT_EQ(m.gameOverUi->ActiveSelf(), c.lost);
    }
}

TEST(GameController, ALostMatchEndsOnceAndHealthStaysAtZero) {
    MatchScene m({.maxHealth = 3});
    m.AddWave(0, {{2, 0.5f}});
    m.Start();
    // Two enemies half a second apart are both out within one second, so the wave counts as
    // finished.
    m.w.Step(m.SecondsToFrames(1));
    ASSERT_EQ(m.Enemies().size(), 2u);
    // Two enemies reach the goal in the same physics step: the first takes the last health point.
    m.controller->Damage(3);
    m.controller->Damage(3);
    m.w.Step();
    EXPECT_EQ(m.controller->currentHealth, 0);
    EXPECT_EQ(m.healthText->GetText(), "0");
    EXPECT_EQ(m.gameEndedCount, 1);
    // Score: the one wave had finished spawning.
    EXPECT_EQ(CountCalls(*m.analytics, "ProgressionEvent(fail, 4, 1)"), 1);
    EXPECT_TRUE(m.Enemies().empty());  // every enemy died when the match was lost
    EXPECT_EQ(m.controller->totalKills, 2);
    EXPECT_FALSE(m.spawner);  // and the spawner removed itself
    // The start and the loss. Clearing the field brings the kills to 2, all the enemies of this
    // level, which would be a win had the match not ended already.
    EXPECT_EQ(m.analytics->Calls().size(), 2u) << "no completion after the loss";
}

TEST(GameController, TheLastDeathWinsTheMatchInThatVeryDeathAndOnlyOnce) {
    MatchScene m({.maxHealth = 20});
    m.AddWave(0, {{2, 0.5f}});
    m.Start();
    m.w.Step(m.SecondsToFrames(1));
    ASSERT_EQ(m.Enemies().size(), 2u);
    m.controller->Damage(3);
    m.HitAllLethally();
    m.w.Step();
    EXPECT_TRUE(m.controller->HasMatchEnded());
    // 17 of 20 health is below full but above half, which gives two stars; the same 17 is the
    // reported score.
    EXPECT_EQ(m.controller->levelScore, 2);
    EXPECT_EQ(CountCalls(*m.analytics, "ProgressionEvent(complete, 4, 17)"), 1);
    EXPECT_EQ(m.gameEndedCount, 0) << "a win does not raise gameEnded";
    // A stray death after the win (an enemy made to die twice) does not end the match again.
    m.controller->onMonsterKilled.Invoke();
    m.w.Step();
    EXPECT_EQ(m.analytics->Calls().size(), 2u);
    // Kills go on being counted after the end, 2 + 1 = 3; only the ending happens once.
    EXPECT_EQ(m.controller->totalKills, 3);
}

TEST(GameController, AnEnemyAtTheGoalTakingTheLastHealthLosesEvenAsTheLastEnemy) {
    MatchScene m({.maxHealth = 1});
    m.AddWave(0, {{1, 1}});
    m.Start();
    m.w.Step(3);  // spawned, and its start hook has run
    auto enemies = m.Enemies();
    ASSERT_EQ(enemies.size(), 1u);
    m.ArriveAtGoal(*enemies[0]);
    m.w.Step();
    EXPECT_EQ(CountCalls(*m.analytics, "ProgressionEvent(fail, 4, 1)"), 1);
    // The goal takes the health before it removes the enemy. By the time the death count reaches
    // the level's single enemy the match is lost, so no win is reported.
    EXPECT_EQ(CountCalls(*m.analytics, "ProgressionEvent(complete, 4, 0)"), 0);
    EXPECT_EQ(m.gameEndedCount, 1);
    // The enemy died twice (by the lost match and by the goal); both count as gone.
    EXPECT_EQ(m.controller->totalKills, 2);
    EXPECT_EQ(m.shop->currentCoins, 120) << "no reward at the goal";
}

TEST(GameController, TimeForwardReachesTripleSpeedOverHalfARealSecond) {
    MatchScene m;
    m.AddWave(100, {{1, 1}});
    m.Start();
    m.controller->ToggleTimeFoward();
    EXPECT_TRUE(m.controller->isTimeForwarded);
    // A quarter of a second, half of the transition.
    m.w.Step(15);
    const float halfway = m.w.Time().TimeScale();
    EXPECT_GT(halfway, 1.0f);
    EXPECT_LT(halfway, 3.0f);
    EXPECT_FLOAT_EQ(m.w.Time().PhysicsStep(), halfway * 0.02f);
    // 31 frames in all, one more than the half second needs, so rounding cannot leave the
    // transition unfinished.
    m.w.Step(16);
    EXPECT_FLOAT_EQ(m.w.Time().TimeScale(), 3.0f);
    EXPECT_FLOAT_EQ(m.w.Time().PhysicsStep(), 0.06f);
    // The same number of physics steps per real second at triple speed.
    const auto steps = m.w.Time().PhysicsStepCount();
    m.w.Step(60);
    // 60 frames are one real second, or 3 seconds of game time; 3 / 0.06 = 50 steps, the same as 1
    // / 0.02 at normal speed. One step either way depends on where the frames fall.
    EXPECT_NEAR(static_cast<double>(m.w.Time().PhysicsStepCount() - steps), 50.0, 1.0);
}

TEST(GameController, TogglingTwiceWithinHalfASecondEndsAtNormalSpeed) {
    MatchScene m;
    m.AddWave(100, {{1, 1}});
    m.Start();
    m.controller->ToggleTimeFoward();
    m.w.Step(10);
    // The second toggle first finishes the running speed-up and then starts slowing down, so the
    // way back begins at 3 and not at some value in between.
    m.controller->ToggleTimeFoward();
    // The first transition was completed at once.
    EXPECT_FLOAT_EQ(m.w.Time().TimeScale(), 3.0f);
    EXPECT_FLOAT_EQ(m.w.Time().PhysicsStep(), 0.06f);
    EXPECT_FALSE(m.controller->isTimeForwarded);
    m.w.Step(15);
    EXPECT_GT(m.w.Time().TimeScale(), 1.0f);
    EXPECT_LT(m.w.Time().TimeScale(), 3.0f);
    m.w.Step(16);
    EXPECT_FLOAT_EQ(m.w.Time().TimeScale(), 1.0f);
    EXPECT_FLOAT_EQ(m.w.Time().PhysicsStep(), 0.02f);
}

TEST(GameController, StopTimeForwardDropsARunningTransition) {
    MatchScene m;
    m.AddWave(100, {{1, 1}});
    m.Start();
    m.controller->ToggleTimeFoward();
    m.w.Step(10);
    m.controller->StopTimeForward();
    EXPECT_FLOAT_EQ(m.w.Time().TimeScale(), 1.0f);
    EXPECT_FALSE(m.controller->isTimeForwarded);
    // Longer than the whole half second, so a transition still running would have raised the speed
    // by now.
    m.w.Step(40);
    EXPECT_FLOAT_EQ(m.w.Time().TimeScale(), 1.0f);
    EXPECT_FLOAT_EQ(m.w.Time().PhysicsStep(), 0.02f);
}

TEST(GameController, ATransitionDoesNotReachIntoTheNextScene) {
    MatchScene m;
    m.AddWave(100, {{1, 1}});
    m.Start();
    m.controller->ToggleTimeFoward();
    m.w.Step(5);
    // The new scene sets normal speed as it loads. A transition that outlived the match would push
    // the scale up again during the 40 frames below.
    m.w.engine.GetScenes().Register("MainMenu", [](engine::Engine& e) { e.GetTime().SetTimeScale(1); });
    ASSERT_TRUE(m.w.engine.GetScenes().LoadNow("MainMenu"));
    m.w.Step(40);
    EXPECT_FLOAT_EQ(m.w.Time().TimeScale(), 1.0f);
}
