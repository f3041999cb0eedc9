/*
 * Plays small made-up waves in a MatchScene and checks when enemies appear, what the wave texts
 * and buttons show, and how deaths clear waves. Each AddWave gives the wait in seconds before the
 * wave, its groups as enemy count and seconds between enemies, and in some tests a spawn point
 * index. Waves are added before Start, since the spawner reads them from there on; after that the
 * tests only step frames and look at the spawner, the controller and the enemies in the scene.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MatchScene.h"

using namespace match_test;

namespace {

/// Scaled times (from the wave's start) at which enemies appeared, sampled every frame.
struct SpawnClock {
    // Build the clock before the frame in which the wave starts; otherwise waveStart stays 0 and
    // the times count from the start of the world. The listener keeps this clock's address, so the
    // clock must stay in place and outlive the steps that can start a wave.
    explicit SpawnClock(MatchScene& m) : m(m) {
        m.spawner->onWaveStarted.AddListener([this] { waveStart = this->m.w.Time().SinceStart(); });
    }
    // Looks once after each frame, so a time is exact to one frame. The loop adds one entry per
    // new enemy, which gives two enemies of the same frame the same time, and a falling enemy
    // count takes no entry away.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            m.w.Step();
            const std::size_t n = m.Enemies().size() + gone;
            while (times.size() < n) times.push_back(m.w.Time().SinceStart() - waveStart);
        }
    }
    MatchScene& m;
    float waveStart = 0;
    std::size_t gone = 0;
    std::vector<float> times;
};

}  // namespace

// The text shows whole seconds rounded down: with a wait of 5 it already reads 4 at the start, and
// 0 stands for the whole last second. Eight seconds cover the wait and the enemies at 5, 6 and 7
// s.
TEST(SpawnManager, OneWaveCountsDownFromStartingFourThenSpawnsItsEnemies) {
    MatchScene m;
    m.AddWave(5, {{3, 1}});
    m.Start();
    EXPECT_EQ(m.spawner->totalEnemies, 3);
    EXPECT_TRUE(m.startButton->ActiveSelf());
    std::vector<std::string> shown{m.waveCounter->GetText()};
    for (int i = 0; i < m.SecondsToFrames(8); ++i) {
        m.w.Step();
        if (m.waveCounter->GetText() != shown.back()) shown.push_back(m.waveCounter->GetText());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"STARTING (4)", "STARTING (3)", "STARTING (2)", "STARTING (1)",
                                               "STARTING (0)", "WAVE (1/1)"}));
    EXPECT_EQ(m.Enemies().size(), 3u);
    EXPECT_FALSE(m.startButton->ActiveSelf());
    EXPECT_FALSE(m.skipButton->ActiveSelf()) << "no wave left to skip to";
    EXPECT_EQ(m.spawner->currentWaveIndex, 1);
}

TEST(SpawnManager, EnemiesAppearAtTheSpawnPointPlusTheTemplatesOffsetFacingForward) {
    MatchScene m;
    // The last argument picks the second spawn point, so a spawner that ignored the index and used
    // the first would be caught.
    m.AddWave(0, {{1, 1}}, 1);
    m.Start();
    m.w.Step(3);
    auto enemies = m.Enemies();
    ASSERT_EQ(enemies.size(), 1u);
    EXPECT_EQ(enemies[0]->GetTransform().Position(),
              m.spawnPoints[1]->GetTransform().Position() + kSpawnOffset);
    EXPECT_EQ(enemies[0]->GetTransform().Forward(), engine::Vec3::Forward());
    EXPECT_EQ(enemies[0]->GetTransform().Parent(), nullptr);
}

// The gap before an enemy is the rate of its own group. The third enemy belongs to the group with
// rate 4, so it comes at 1 + 4 = 5 s and not at 1 + 1 = 2 s.
TEST(SpawnManager, GroupsOfAWaveSpawnOneAfterAnotherAtTheirRates) {
    MatchScene m;
    m.AddWave(0, {{2, 1}, {1, 4}});
    m.Start();
    SpawnClock clock(m);
    clock.Run(m.SecondsToFrames(7));
    ASSERT_EQ(clock.times.size(), 3u);
    const float frame = 1.0f / 60.0f;
    // At 0 s (the frame after the wave started), 1 s and 5 s.
    EXPECT_NEAR(clock.times[0], frame, frame / 2);
    EXPECT_NEAR(clock.times[1], 1.0f, 2 * frame);
    EXPECT_NEAR(clock.times[2], 5.0f, 2 * frame);
}

TEST(SpawnManager, TheStartButtonCallsTheFirstWaveInTheNextFrame) {
    MatchScene m;
    m.AddWave(10, {{2, 1}});
    m.Start();
    int started = 0;
    m.spawner->onWaveStarted.AddListener([&] { ++started; });
    m.w.Step(5);
    // The press only asks for the wave: the button hides at once, but the wave starts in the next
    // step. That is why the second press still falls before the start.
    m.spawner->SkipWaveWait();
    m.spawner->SkipWaveWait();  // a second press before the wave starts does not start it twice
    EXPECT_FALSE(m.startButton->ActiveSelf());
    m.w.Step();
    EXPECT_EQ(started, 1);
    EXPECT_EQ(m.waveCounter->GetText(), "WAVE (1/1)");
    // Both enemies are out after one second. The rest of the three seconds gives a wrongly queued
    // second start time to show.
    m.w.Step(m.SecondsToFrames(3));
    EXPECT_EQ(started, 1);
    EXPECT_EQ(m.Enemies().size(), 2u);
}

TEST(SpawnManager, BetweenWavesTheSkipButtonCountsDownAndCallsTheNextWave) {
    MatchScene m;
    m.AddWave(0, {{1, 1}});
    m.AddWave(20, {{1, 1}});
    m.Start();
    m.w.Step(3);
    ASSERT_EQ(m.spawner->currentWaveIndex, 1);
    EXPECT_TRUE(m.skipButton->ActiveSelf());
    // About 7.3 of the 20 seconds have passed, so 12.7 remain and the timer shows 12. The odd 0.3
    // keeps the check away from the change of a whole second, where a frame more or less would
    // alter the text.
    m.w.Step(m.SecondsToFrames(7.3f));
    EXPECT_EQ(m.waveTimer->GetText(), "12s");
    EXPECT_EQ(m.waveCounter->GetText(), "WAVE (1/2)") << "the countdown text is for the first wave only";
    m.spawner->SkipWaveWait();
    EXPECT_FALSE(m.skipButton->ActiveSelf());
    m.w.Step();
    EXPECT_EQ(m.waveCounter->GetText(), "WAVE (2/2)");
    m.w.Step(2);
    EXPECT_EQ(m.Enemies().size(), 2u);
    EXPECT_EQ(m.spawner->currentWaveIndex, 2);
    EXPECT_FALSE(m.skipButton->ActiveSelf());
}

TEST(SpawnManager, CountdownsAndWaitsRunOnScaledTime) {
    MatchScene m;
    m.AddWave(6, {{1, 1}});
    m.Start();
    m.w.Time().SetTimeScale(0);
    // Six hundred frames at scale 0 add no scaled time, so the wait of 6 has not moved on and
    // still reads 5.
    m.w.Step(m.SecondsToFrames(10));
    EXPECT_EQ(m.waveCounter->GetText(), "STARTING (5)");
    EXPECT_TRUE(m.Enemies().empty());
    m.w.Time().SetTimeScale(3);
    // 1.5 s at scale 3 are 4.5 scaled seconds, which leaves 1.5 of the 6 and shows as 1. The next
    // half second adds the missing 1.5 and starts the wave.
    m.w.Step(m.SecondsToFrames(1.5f));
    EXPECT_EQ(m.waveCounter->GetText(), "STARTING (1)");
    m.w.Step(m.SecondsToFrames(0.5f));
    EXPECT_EQ(m.waveCounter->GetText(), "WAVE (1/1)");
}

TEST(SpawnManager, OverlappingWavesAreClearedByTheCountOfDeaths) {
    MatchScene m;
    m.AddWave(0, {{3, 0.1f}});
    m.AddWave(0, {{2, 0.1f}});
    m.Start();
    m.w.Step(m.SecondsToFrames(1));
    auto enemies = m.Enemies();
    ASSERT_EQ(enemies.size(), 5u);
    int cleared = 0;
    m.spawner->onWaveCleared.AddListener([&] { ++cleared; });
    // Deaths are counted in order, whichever wave they came from: the second wave's go first.
    const std::vector<int> order{4, 3, 0, 1, 2};
    // Wave one is cleared at the third death and wave two at the fifth (3 + 2). After two deaths
    // the whole second wave is dead, yet nothing counts as cleared; the first enemy of wave one
    // then clears a wave while two others of it still live.
    const std::vector<int> clearedAfter{0, 0, 1, 1, 2};
    for (std::size_t i = 0; i < order.size(); ++i) {
        enemies[static_cast<std::size_t>(order[i])]->GetComponent<game::EnemyStats>()->Damage(100);
        m.w.Step();
        EXPECT_EQ(cleared, clearedAfter[i]) << "after " << i + 1 << " deaths";
    }
    EXPECT_TRUE(m.controller->HasMatchEnded());
}

TEST(SpawnManager, DeathsAfterTheLastWaveWasClearedAreIgnored) {
    MatchScene m;
    m.AddWave(0, {{1, 1}});
    m.Start();
    m.w.Step(3);
    int cleared = 0;
    m.spawner->onWaveCleared.AddListener([&] { ++cleared; });
    m.HitAllLethally();
    m.w.Step();
    ASSERT_EQ(cleared, 1);
    // Raises the kill event by hand with no enemy left, so the count of deaths runs past the total
    // of all waves. The alive wave must stay at 1, one past the only wave's index 0.
    m.controller->onMonsterKilled.Invoke();
    m.controller->onMonsterKilled.Invoke();
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(m.spawner->CurrentAliveWave(), 1);
}

TEST(SpawnManager, ALostMatchRemovesTheSpawnerAndNothingSpawnsAfterIt) {
    MatchScene m({.maxHealth = 1});
    m.AddWave(0, {{5, 1}});
    m.AddWave(2, {{5, 1}});
    m.Start();
    // Enemies came at 0 and 1 s, so two are out and three of this wave plus all of the next are
    // still to come when the match is lost.
    m.w.Step(m.SecondsToFrames(1.5f));
    ASSERT_EQ(m.Enemies().size(), 2u);
    m.ArriveAtGoal(*m.Enemies()[0]);
    m.w.Step();
    EXPECT_FALSE(m.spawner);
    EXPECT_FALSE(game::SpawnManager::instance);
    // Long enough for the rest of both waves, had anything gone on spawning.
    m.w.Step(m.SecondsToFrames(20));
    EXPECT_TRUE(m.Enemies().empty());
    EXPECT_EQ(m.controller->totalKills, 3) << "two removed by the loss, one counted twice at the goal";
}

TEST(SpawnManager, WithoutSpawnPointsItWarnsAndStaysInactive) {
    MatchScene m({.spawnPoints = 0});
    m.AddWave(0, {{2, 1}});
    m.Start();
    EXPECT_EQ(
        m.log.Count(
            engine::LogLevel::Warning,
            "You did not set spawner gameobjects inside SpawnManager. SpawnManager has been inactivated."),
        1);
    EXPECT_FALSE(m.spawner->IsEnabled());
    EXPECT_EQ(m.spawner->totalEnemies, 0);
    // A press on the inactive spawner must not bring the wave in either.
    m.spawner->SkipWaveWait();
    m.w.Step(m.SecondsToFrames(5));
    EXPECT_TRUE(m.Enemies().empty());
    EXPECT_FALSE(m.startButton->ActiveSelf());
}

TEST(SpawnManager, AuthoringFaultsAreLoggedAndTheNextWaveStillComes) {
    struct Case {
        const char* name;
        int spawnerIndex;
        bool noGroups;
        bool noTemplate;
        const char* logged;
    };
    // Each case spoils only the first wave and runs in a scene of its own, so logs and enemies do
    // not mix. The second wave is sound: its single enemy proves that the spawner went on, and a
    // count of 1 also proves that the spoiled wave spawned neither of its two.
    for (const Case c :
         {Case{"bad index", 7, false, false, "has spawner index 7 but there are 2 spawn points"},
          Case{"negative index", -1, false, false, "has spawner index -1"},
          Case{"no groups", 0, true, false, "has no group 0"},
          Case{"no template", 0, false, true, "a group without an enemy template"}}) {
        SCOPED_TRACE(c.name);
        MatchScene m;
        m.AddWave(0, {{2, 0.5f}}, c.spawnerIndex);
        // The wave data is changed after AddWave has made the entry and before Start lets the
        // spawner use it.
        if (c.noGroups) m.waveData->waves[0].subWaves.clear();
        if (c.noTemplate) m.waveData->waves[0].subWaves[0].enemyPrefab = nullptr;
        m.AddWave(1, {{1, 1}});
        m.Start();
        m.w.Step(m.SecondsToFrames(3));
        EXPECT_TRUE(m.log.Contains(c.logged));
        EXPECT_EQ(m.spawner->currentWaveIndex, 2);
        EXPECT_EQ(m.Enemies().size(), 1u);
    }
}

TEST(SpawnManager, AnEmptyWaveListQueuesNothing) {
    MatchScene m;
    m.Start();
    m.w.Step(10);
    EXPECT_EQ(m.spawner->totalEnemies, 0);
    EXPECT_TRUE(m.log.Contains("the level has no waves"));
    // With no wave queued, a skip has nothing to call and must do no harm.
    m.spawner->SkipWaveWait();
    m.w.Step(2);
    EXPECT_TRUE(m.Enemies().empty());
}

TEST(SpawnManager, TheWaveStartSoundPlaysOnTheMainSource) {
    MatchScene m;
    m.AddWave(0, {{1, 1}});
    // 8000 samples at 8000 per second last one second, so the sound is still running when it is
    // checked two frames later.
    auto clip = engine::AudioClip::Create("horn", 8000, 1, std::vector<float>(8000, 0.0f));
    m.Load();
    auto& source = m.spawner->Owner().AddComponent<engine::AudioSource>();
    m.spawner->mainSounds = &source;
    m.spawner->waveSpawnSoundEffect = clip.get();
    m.w.Step(2);
    EXPECT_EQ(source.clip.Get(), clip.get());
    EXPECT_TRUE(source.IsPlaying());
}
