#include <gtest/gtest.h>

#include "MatchScene.h"
#include "platform/anim/Anim.h"

using namespace match_test;

namespace {

/// The HUD's banner and time-forward button with state machines carrying the parameters the HUD
/// sets, and a wave-cleared sound.
struct HudExtras {
    explicit HudExtras(MatchScene& m) {
        controller.parameters.push_back({"Show", engine::AnimationParameterKind::Trigger});
        controller.parameters.push_back({"Active", engine::AnimationParameterKind::Bool});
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
        for (auto* s : m.world().FindAll<engine::AudioSource>())
            if (s->clip.Get() == clip.get() && s->GetName() == "TempAudio") ++n;
        return n;
    }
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
    m.AddWave(30, {{1, 1}});
    m.Load();
    HudExtras extras(m);
    m.w.Step(3);
    m.hud->ToggleTimeForward();
    EXPECT_TRUE(extras.buttonAnimator->GetBool("Active"));
    m.w.Step(10);
    ASSERT_GT(m.w.Time().TimeScale(), 1.0f);
    m.HitAllLethally();
    m.w.Step();
    EXPECT_FLOAT_EQ(m.w.Time().TimeScale(), 1.0f);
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
    m.AddWave(0, {{2, 0.2f}});
    m.Load();
    HudExtras extras(m);
    m.w.Step(m.SecondsToFrames(1));
    ASSERT_EQ(m.Enemies().size(), 3u);
    m.Enemies()[0]->GetComponent<game::EnemyStats>()->Damage(100);
    m.w.Step();
    ASSERT_EQ(extras.ClearedSounds(m), 1);  // the first wave's clearing
    extras.bannerAnimator->ResetTrigger("Show");
    // The last two die in the same frame; the last death clears the last wave and wins.
    m.HitAllLethally();
    m.w.Step();
    ASSERT_TRUE(m.controller->HasMatchEnded());
    EXPECT_FALSE(extras.bannerAnimator->GetBool("Show"));
    EXPECT_EQ(extras.ClearedSounds(m), 1);
}

TEST(MatchGUIController, TheTimeForwardButtonShowsTheSwitch) {
    MatchScene m;
    m.Load();
    HudExtras extras(m);
    m.w.Step();
    m.hud->ToggleTimeForward();
    EXPECT_TRUE(extras.buttonAnimator->GetBool("Active"));
    m.hud->ToggleTimeForward();
    EXPECT_FALSE(extras.buttonAnimator->GetBool("Active"));
    EXPECT_FALSE(m.controller->isTimeForwarded);
}
