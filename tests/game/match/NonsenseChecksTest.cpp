// Data that loads but cannot make a match (a path that never ends, nonsense numbers) is a
// finding of the checker, each at its place.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "MatchScene.h"
#include "platform/assets/Assets.h"
#include "support/FindingText.h"
#include "support/TempDir.h"

using testing_support::FindingLines;

namespace {

// One row of the check below: a file to write and a fragment that has to turn up among the
// findings. An empty text means the row writes nothing and looks for a second finding in a file
// another row wrote, as enemy speed 0 does with templates/enemy.json.
struct Case {
    const char* what;
    const char* file;
    std::string text;
    const char* finding;  // a fragment of "file:object:field: message"
};

// The next argument is pasted as it stands between the brackets of nextWaypoint, so it holds To()
// results, with commas if there are several. Links use the id (a) while findings show the name
// (Map/A), hence both arguments.
std::string Tile(const char* name, const char* id, int z, const std::string& next) {
    return std::string("{\"name\": \"") + name + "\", \"id\": \"" + id + "\", \"position\": [0, 0, " +
           std::to_string(z) +
           "], \"components\": [{\"type\": \"BoxCollider\", \"fields\": {\"size\": [2, 1, 2], \"isTrigger\": "
           "true}}, {\"type\": \"PathTile\", \"fields\": {\"nextWaypoint\": [" +
           next + "]}}]}";
}

// Links by id, not by name: To("b") needs a Tile with the id b in the same map, or the row would
// hold a dangling link instead of a loop.
std::string To(const char* id) {
    return std::string("{\"object\": \"") + id + "\", \"component\": \"PathTile\"}";
}

// No tile in these maps links to this goal. It is there so that the maps do not lack a goal
// altogether and the path alone is at fault.
const char* kGoal =
    "{\"name\": \"Base\", \"position\": [0, 0, 20], \"components\": [{\"type\": \"BoxCollider\", \"fields\": "
    "{\"size\": [2, 2, 2], \"isTrigger\": true}}, {\"type\": \"PathEnd\"}]}";

// Puts a comma before each child but the first: A and B give [A, B]. Nothing is escaped, so the
// children must already be valid JSON.
std::string Map(const std::vector<std::string>& children) {
    std::string text = "{\"template\": {\"name\": \"Map\", \"children\": [";
    for (std::size_t i = 0; i < children.size(); ++i) text += (i ? ", " : "") + children[i];
    return text + "]}}";
}

// Wraps one component in a template whose object is named T. The rows using it leave out file and
// object and start their fragment at the component.
std::string One(const char* type, const std::string& fields) {
    return std::string("{\"template\": {\"name\": \"T\", \"components\": [{\"type\": \"") + type +
           "\", \"fields\": " + fields + "}]}}";
}

}  // namespace

// All rows share one folder and one run of the checker. Each row searches the joined findings for
// its fragment, so their order does not matter and additional findings do not fail the test.
TEST(NonsenseChecks, EachNonsenseValueIsAFindingAtItsField) {
    // Data assets have no object, hence the two colons in a row in
    // sprites/outside.json::Sprite.rect. Two groups of 2147483647 enemies make 4294967294, which
    // has to be reported unwrapped, and 2147483648 coins is one more than an int holds. The
    // particle row looks for the finding on maxParticles, not on burstCount.
    const std::vector<Case> cases = {
        {"a tile that is its own successor", "templates/self.json", Map({Tile("A", "a", 0, To("a")), kGoal}),
         "templates/self.json:Map/A:PathTile.nextWaypoint[0]: the tile is its own successor"},
        {"a loop with no way to the goal", "templates/loop.json",
         Map({Tile("A", "a", 0, To("b")), Tile("B", "b", 2, To("a")), kGoal}),
         "templates/loop.json:Map/B:PathTile.nextWaypoint: no way to a goal"},
        {"negative enemy damage", "templates/enemy.json",
         "{\"template\": {\"name\": \"E\", \"tag\": \"Enemy\", \"components\": [{\"type\": \"PathTraveler\", "
         "\"fields\": {\"speed\": 0}}, {\"type\": \"EnemyStats\", \"fields\": {\"health\": 5, \"damage\": "
         "-1}}]}}",
         "templates/enemy.json:E:EnemyStats.damage: expected 0 or more, got -1"},
        {"enemy speed 0", "templates/enemy.json", "",
         "templates/enemy.json:E:PathTraveler.speed: expected more than 0"},
        {"a sprite rectangle outside its texture", "sprites/outside.json",
         "{\"asset\": \"Sprite\", \"fields\": {\"texture\": {\"asset\": \"sprites/atlas.png\"}, \"rect\": "
         "{\"x\": 0, "
         "\"y\": 0, \"width\": 100000, \"height\": 4}}}",
         "sprites/outside.json::Sprite.rect: the rectangle reaches outside its"},
        {"maxHealth 0", "templates/controller.json", One("GameController", "{\"maxHealth\": 0}"),
         "GameController.maxHealth: expected at least 1, got 0"},
        {"negative turret range", "templates/turret.json", One("AttackTurret", "{\"range\": -1}"),
         "AttackTurret.range: expected 0 or more"},
        {"projectile speed 0", "templates/projectile.json", One("Projectile", "{\"speed\": 0}"),
         "Projectile.speed: expected more than 0"},
        {"ballistic projectile speed 0", "templates/ballistic.json",
         One("BallisticProjectile", "{\"speed\": 0}"), "BallisticProjectile.speed: expected more than 0"},
        {"camera field of view 0", "templates/camera.json", One("Camera", "{\"fieldOfView\": 0}"),
         "Camera.fieldOfView: expected more than 0"},
        {"font size 0", "templates/text.json", One("UiText", "{\"fontSize\": 0}"),
         "UiText.fontSize: expected more than 0"},
        {"a burst of ten million", "templates/particles.json",
         One("ParticleSystem", "{\"burstCount\": 10000000, \"maxParticles\": 2147483647}"),
         "ParticleSystem.maxParticles: expected 0 to 100000"},
        {"a spawner without spawn points", "templates/spawner.json",
         One("SpawnManager", "{\"spawners\": []}"), "SpawnManager.spawners: the spawner has no spawn points"},
        {"an animation controller naming a state it lacks", "anim/controller.json",
         "{\"asset\": \"AnimationController\", \"fields\": {\"states\": [{\"name\": \"Idle\"}], "
         "\"defaultState\": "
         "\"Idle\", \"transitions\": [{\"from\": \"Idle\", \"to\": \"Run\"}]}}",
         "AnimationController.transitions[0].to: the controller has no state 'Run'"},
        {"a mixer group that is its own ancestor", "audio/group.json",
         "{\"asset\": \"AudioMixerGroup\", \"fields\": {\"parent\": {\"asset\": \"audio/group.json\"}}}",
         "AudioMixerGroup.parent: the group is its own ancestor"},
        {"two groups of INT_MAX enemies", "levels/waves.json",
         "{\"asset\": \"wavesData\", \"fields\": {\"waves\": [{\"subWaves\": [{\"numberOfEnemies\": "
         "2147483647}, "
         "{\"numberOfEnemies\": 2147483647}]}]}}",
         "wavesData.waves: the waves hold 4294967294 enemies in all"},
        {"startingCoins beyond int", "levels/coins.json",
         "{\"asset\": \"Level\", \"fields\": {\"level\": 1, \"startingCoins\": 2147483648, \"map\": null, "
         "\"waveData\": null}}",
         "levels/coins.json::startingCoins: the number 2147483648 is out of range for int"},
        {"a level whose map has no tiles", "levels/empty_map.json",
         "{\"asset\": \"Level\", \"fields\": {\"level\": 1, \"startingCoins\": 1, \"map\": {\"asset\": "
         "\"templates/bare.json\"}, \"waveData\": null}}",
         "Level.map: the map 'Bare' has no path tiles"},
    };
    testing_support::TempDir dir;
    dir.Write("build.json", "{\"scenes\": []}");
    // The map that levels/empty_map.json refers to. It has to exist so that the reference resolves
    // and the finding is about missing tiles.
    dir.Write("templates/bare.json", "{\"template\": {\"name\": \"Bare\"}}");
    // Skipping empty text keeps the enemy speed row from overwriting templates/enemy.json, which
    // carries both the negative damage and the zero speed.
    for (const Case& c : cases)
        if (!c.text.empty()) dir.Write(c.file, c.text);
    // The sprite row's rectangle, 100000 wide, is measured against this image. copy_file creates
    // no directories and throws on failure, so it comes after the loop has written
    // sprites/outside.json.
    std::filesystem::copy_file(std::string(TOLLKEEP_TEST_DATA) + "/../../assets/sprites/atlas.png",
                               dir / "sprites/atlas.png");
    const std::vector<engine::CheckFinding> findings = engine::CheckAssets(dir.Path());
    const std::string all = FindingLines(findings);
    for (const Case& c : cases) EXPECT_NE(all.find(c.finding), std::string::npos) << c.what << "\n" << all;
}

TEST(NonsenseChecks, AFolderWithoutALevelIsAFinding) {
    testing_support::TempDir dir;
    dir.Write("build.json", "{\"scenes\": []}");
    const std::string all = FindingLines(engine::CheckAssets(dir.Path()));
    EXPECT_NE(all.find("no level: the folder holds no data asset of type Level"), std::string::npos) << all;
}

TEST(NonsenseChecks, CoinBalancesAndEnemyTotalsStopAtTheLimitInsteadOfWrapping) {
    // Five below the limit, so the 10 coins added later would pass it by five.
    match_test::MatchScene m({.startingCoins = INT32_MAX - 5});
    // Added before Start() so that the level holds the wave when the scene loads. The total is
    // read after a single frame, so it cannot come from counting spawned enemies.
    m.AddWave(100, {{INT32_MAX, 1}, {INT32_MAX, 1}});
    m.Start();
    EXPECT_EQ(m.spawner->totalEnemies, INT32_MAX);  // not 2 * INT32_MAX wrapped to -2
    m.shop->AddCoins(10);
    EXPECT_EQ(m.shop->currentCoins, INT32_MAX);
    // No frame runs between AddCoins and this check, so the text has to follow the balance at
    // once.
    EXPECT_EQ(m.coinsText->GetText(), std::to_string(INT32_MAX));
}
