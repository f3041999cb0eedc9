#include <gtest/gtest.h>

#include "game/match/EnemySize.h"
#include "game/match/Level.h"

using namespace game;

TEST(LevelData, FreshWavesAssetHoldsNoWaves) {
    wavesData data;
    EXPECT_TRUE(data.waves.empty());
    EXPECT_EQ(data.GetName(), "WavesData");
}
