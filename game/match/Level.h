#pragma once
// A level: its number, starting coins, map template, waves and the level after it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "game/match/WavesData.h"
#include "platform/core/Core.h"

namespace game {

/// Data asset "Level". Every field but `nextLevel` must be given in its file.
class Level : public engine::DataAsset {
    ENGINE_ASSET(Level, engine::DataAsset)
public:
    Level() { SetName("Level"); }

    std::int32_t level = 0;                // the level's number, from 1; sent to analytics as decimal text
    std::int32_t startingCoins = 0;        // coin balance at match start
    engine::Ref<engine::SceneObject> map;  // template cloned into the match scene
    engine::Ref<wavesData> waveData;
    engine::Ref<Level> nextLevel;  // empty for the last level

    static void Describe(engine::TypeBuilder<Level>& t);
};

/// The data files under `root` that declare a Level, as paths relative to it, sorted.
std::vector<std::string> LevelDataFiles(const std::filesystem::path& root);

}  // namespace game
