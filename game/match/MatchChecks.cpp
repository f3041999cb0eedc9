// Checker rules about the match that span more than one object: every wave's spawner index must
// index the spawn points of the SpawnManager that plays it, and the folder holds a level.
//
// Every level is played in the one match scene, so the scene's SpawnManager plays every Level of
// the game: each scene holding a SpawnManager is checked against every Level data file under the
// assets folder. A level whose map carries its own SpawnManager is checked against that one
// instead, and so is one whose map declares its own spawn points (LevelMap), against those (both
// by the Level rule, Level.cpp).
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/match/Level.h"
#include "game/match/LevelMap.h"
#include "game/match/SpawnManager.h"
#include "platform/assets/Assets.h"

namespace game {
namespace {

// True when the text declares a data asset of type Level: "asset": "Level" (references to assets
// carry a path there, never a bare type name). The store then confirms the type.
bool DeclaresLevel(const std::string& text) {
    const std::string key = "\"asset\"";
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        std::size_t i = at + key.size();
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        if (i >= text.size() || text[i] != ':') continue;
        ++i;
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        if (text.compare(i, 7, "\"Level\"") == 0) return true;
    }
    return false;
}

void CheckSpawnerIndices(const std::string& scene, const std::vector<engine::SceneObject*>& roots,
                         engine::CheckReport& report) {
    std::vector<const SpawnManager*> spawners;
    for (const engine::SceneObject* root : roots)
        for (const SpawnManager* s : root->GetComponentsInChildren<SpawnManager>(true)) spawners.push_back(s);
    if (spawners.empty()) return;
    engine::AssetStore& store = engine::AssetStore::Get();
    for (const std::string& file : LevelDataFiles(store.Root())) {
        const Level* level = store.Load<Level>(file);
        if (!level || !level->waveData) continue;  // the file's own findings say why
        if (level->map && !level->map->GetComponentsInChildren<SpawnManager>(true).empty()) continue;
        if (MapDeclaresSpawnPoints(*level)) continue;
        for (const SpawnManager* spawner : spawners)
            CheckWaveSpawnerIndices(*level->waveData, *spawner, file + " played in scene " + scene, report);
    }
}

// A folder without a level has nothing to play, however sound its other files are.
void CheckSomeLevel(engine::AssetStore& store, engine::CheckReport& report) {
    if (LevelDataFiles(store.Root()).empty())
        report.Add({store.Root().string(), "", "", "no level: the folder holds no data asset of type Level"});
}

const bool s_matchRulesRegistered = [] {
    engine::AssetStore::RegisterSceneRule(CheckSpawnerIndices);
    engine::AssetStore::RegisterFolderRule(CheckSomeLevel);
    return true;
}();

}  // namespace

std::vector<std::string> LevelDataFiles(const std::filesystem::path& root) {
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".json") continue;
        std::ifstream in(it->path());
        std::stringstream text;
        text << in.rdbuf();
        if (DeclaresLevel(text.str()))
            files.push_back(std::filesystem::relative(it->path(), root).generic_string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

void CheckWaveSpawnerIndices(const wavesData& waves, const SpawnManager& spawner, const std::string& context,
                             engine::CheckReport& report) {
    CheckWaveSpawnerIndices(waves, static_cast<std::int32_t>(spawner.spawners.size()),
                            "SpawnManager '" + spawner.GetName() + "'", context, report);
}

void CheckWaveSpawnerIndices(const wavesData& waves, std::int32_t points, const std::string& holder,
                             const std::string& context, engine::CheckReport& report) {
    for (std::size_t w = 0; w < waves.waves.size(); ++w) {
        const std::int32_t index = waves.waves[w].spawnerIndex;
        if (index >= 0 && index < points) continue;
        report.Add("wavesData.waves[" + std::to_string(w) + "].spawnerIndex",
                   context + ": spawner index " + std::to_string(index) + " but " + holder + " has " +
                       std::to_string(points) + " spawn points");
    }
}

bool MapDeclaresSpawnPoints(const Level& level) {
    const LevelMap* layout = level.map ? level.map->GetComponent<LevelMap>() : nullptr;
    return layout && !layout->spawnPoints.empty();
}

}  // namespace game
