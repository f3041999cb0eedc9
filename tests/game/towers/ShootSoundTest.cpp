/*
 * Checks how a shot sound drives its audio source: the pitch it sets, the loop flag it clears and
 * the playback it starts. The fixture puts both components on one tower, and each test takes a
 * step before shooting because the starting pitch is read in the start hook.
 */
#include <gtest/gtest.h>

#include "platform/audio/Audio.h"
#include "tests/game/towers/TowerWorld.h"

using namespace engine;
using towers_test::TowerWorld;

namespace {

class ShootSoundTest : public ::testing::Test {
protected:
    ShootSoundTest() {
        SceneObject& tower = w.World().CreateObject("Tower");
        source = &tower.AddComponent<AudioSource>();
        source->clip = &w.Keep(AudioClip::Create("shot", 8000, 1, std::vector<float>(800, 0.0f)));
        source->pitch = 1.2f;
        sound = &tower.AddComponent<game::ShootSound>();
        sound->audioSource = source;
    }
    TowerWorld w;
    AudioSource* source = nullptr;
    game::ShootSound* sound = nullptr;
};

}  // namespace

TEST_F(ShootSoundTest, DistortedPitchStaysWithinTheDeviationAroundTheStartingPitch) {
    sound->pitchDistort = true;
    sound->pitchDistortion = 0.3f;
    w.Step();
    float lowest = 10, highest = -10;
    for (int i = 0; i < 200; ++i) {
        sound->ShootOnce();
        lowest = std::min(lowest, source->pitch);
        highest = std::max(highest, source->pitch);
    }
    // Around the pitch read at start, not around the previous shot's.
    EXPECT_GE(lowest, 1.2f - 0.3f - 1e-6f);
    EXPECT_LE(highest, 1.2f + 0.3f + 1e-6f);
    // The allowed range is 0.9 to 1.5. Going below 1.0 and above 1.4 within 200 shots shows that
    // the pitch varies to both sides and over most of the width.
    EXPECT_LT(lowest, 1.0f);
    EXPECT_GT(highest, 1.4f);
}

TEST_F(ShootSoundTest, PlainShotKeepsThePitchAndPlaysOnceFromTheStart) {
    // Switched on beforehand so that the check below can see the shot turn it off.
    source->loop = true;
    w.Step();
    sound->ShootOnce();
    EXPECT_FLOAT_EQ(source->pitch, 1.2f);
    EXPECT_FALSE(source->loop);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(source->PlaybackTime(), 0.0f);
}

TEST_F(ShootSoundTest, WithoutASourceNothingHappens) {
    // The source stays on the tower; only the link to it is cut, so its silence can still be
    // checked.
    sound->audioSource = nullptr;
    w.Step();
    sound->ShootOnce();
    EXPECT_FALSE(source->IsPlaying());
}
