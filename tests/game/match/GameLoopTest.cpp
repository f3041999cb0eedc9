#include <gtest/gtest.h>

#include "MatchScene.h"
#include "platform/render/Camera.h"

using namespace match_test;

TEST(GameLoop, TheScoreIsThreeStarsAtFullHealthTwoAboveHalfOneOtherwise) {
    struct Case {
        int max, health, stars;
    };
    const Case cases[] = {{20, 20, 3}, {20, 19, 2}, {20, 11, 2}, {20, 10, 1}, {20, 1, 1},
                          {15, 15, 3}, {15, 14, 2}, {15, 8, 2},  {15, 7, 1}};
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
    m.gameUi->SetActive(false);
    m.w.Step();
    EXPECT_TRUE(m.gameUi->ActiveSelf());
}

TEST(GameLoop, AWinHidesTheHudPlaysTheVictorySoundScoresAndReports) {
    MatchScene m({.maxHealth = 20, .levelNumber = 4});
    m.AddWave(0, {{1, 1}});
    auto victory = engine::AudioClip::Create("victory", 8000, 1, std::vector<float>(8000, 0.0f));
    m.Load();
    auto& camera = m.world().CreateObject("Camera").AddComponent<engine::Camera>();
    camera.GetTransform().SetPosition({0, 10, -10});
    m.loop->victorySoundEffect = victory.get();
    m.w.Step(4);  // spawned and started
    m.controller->Damage(3);
    m.HitAllLethally();
    m.w.Step();
    EXPECT_EQ(m.analytics->Calls().back(), "ProgressionEvent(complete, 4, 17)");
    EXPECT_EQ(m.controller->levelScore, 2);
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
    m.AddWave(0, {{3, 1}});
    m.Start();
    m.w.Step(m.SecondsToFrames(0.5f));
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
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(m.shop->currentCoins, 30);
    EXPECT_FALSE(m.controller->HasMatchEnded()) << "one wave is still to come";
}
