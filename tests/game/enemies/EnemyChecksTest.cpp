#include <gtest/gtest.h>

#include <algorithm>

#include "EnemyWorld.h"
#include "game/enemies/EnemyChecks.h"
#include "game/enemies/PathEnd.h"
#include "platform/assets/Assets.h"
#include "support/FindingText.h"

using testing_support::FindingLines;
using namespace engine;

namespace {

const std::string kData = std::string(TOLLKEEP_TEST_DATA) + "/game/enemies/";

std::vector<std::string> Keys(const std::vector<CheckFinding>& findings) {
    std::vector<std::string> out;
    for (const CheckFinding& f : findings) out.push_back(f.file + "|" + f.objectPath + "|" + f.field);
    std::sort(out.begin(), out.end());
    return out;
}

/// The checker's findings on a folder of enemy data, without those about the folder as a game
/// (it has no build list and no level: these folders hold what the enemy rules look at only).
std::vector<CheckFinding> EnemyFindings(const std::string& dir) {
    std::vector<CheckFinding> out;
    for (const CheckFinding& f : CheckAssets(dir))
        if (f.file != "build.json" && f.message.rfind("no level:", 0) != 0) out.push_back(f);
    return out;
}

TEST(EnemyChecks, AuthoredEnemyMapAndMatchScenePassTheChecker) {
    const std::vector<CheckFinding> findings = EnemyFindings(kData + "good");
    EXPECT_TRUE(findings.empty()) << FindingLines(findings);
}

TEST(EnemyChecks, EveryBrokenExpectationGivesOneFindingAtItsPlace) {
    const std::vector<CheckFinding> findings = EnemyFindings(kData + "bad");
    const std::vector<std::string> expected = {
        "scenes/SampleScene.json|Tile A|PathTile.nextWaypoint",  // dead end outside the goal
        "scenes/SampleScene.json||",                             // no "EnemyHealthCanvas"
        "templates/enemy.json|Broken|EnemySounds",
        "templates/enemy.json|Broken|EnemyStats.GUICoinDrop",      // no pop-up template
        "templates/enemy.json|Broken|EnemyStats.health",           // 0
        "templates/enemy.json|Broken|EnemyStats.healthGuiPrefab",  // a pop-up, not a bar
        "templates/enemy.json|Broken|KinematicBody",
        "templates/enemy.json|Broken|MapNavigator",  // its sensor is no trigger
        "templates/enemy.json|Broken|layer",         // not the enemies' layer: turrets would not see it
        "templates/enemy.json|Broken|tag",
        "templates/map.json|Map/Loose Tile|PathTile.nextWaypoint",  // an instance of a bare tile
        "templates/map.json|Map/Solid base|PathEnd",                // goal without a trigger box
        "templates/map.json|Map/Tile 2|PathTile.nextWaypoint",      // only the solid goal covers it
    };
    EXPECT_EQ(Keys(findings), expected) << FindingLines(findings);
}

struct GoalCase {
    const char* what;
    Vec3 point;
    bool inside;
};

TEST(EnemyChecks, GoalVolumeFollowsItsBoxCentreRotationAndScale) {
    testing_support::TestWorld w;
    SceneObject& goal = w.World().CreateTemplate("Goal");
    goal.GetTransform().SetPosition({10, 0, 0});
    goal.GetTransform().SetEulerAngles({0, 90, 0});  // local +x now points along world -z
    goal.GetTransform().SetLocalScale({2, 1, 1});
    auto& box = goal.AddComponent<BoxCollider>();
    box.SetSize({1, 2, 4});    // world half-extents: x 2 (local z), z 1 (local x, scaled)
    box.SetCenter({0, 0, 1});  // one unit along local z: world +x
    box.SetTrigger(true);
    game::PathEnd& end = goal.AddComponent<game::PathEnd>();
    const std::vector<const game::PathEnd*> goals{&end};
    for (const GoalCase& c :
         {GoalCase{"centre", {11, 0, 0}, true}, GoalCase{"near x edge", {12.99f, 0, 0}, true},
          GoalCase{"past x edge", {13.01f, 0, 0}, false}, GoalCase{"near z edge", {11, 0, 0.99f}, true},
          GoalCase{"past z edge", {11, 0, 1.01f}, false}, GoalCase{"above", {11, 1.01f, 0}, false}}) {
        EXPECT_EQ(game::InsideAnyGoal(c.point, goals), c.inside) << c.what;
    }
    box.SetTrigger(false);
    EXPECT_FALSE(game::InsideAnyGoal({11, 0, 0}, goals)) << "a solid box is no goal volume";
}

TEST(EnemyChecks, NavigatorOnTheEnemyRootIsNoSensor) {
    enemies_test::EnemyWorld w;
    SceneObject& root = *w.enemyTemplate;
    SceneObject& sensor = root.GetTransform().GetChild(0)->Owner();
    ASSERT_NE(sensor.GetComponent<game::MapNavigator>(), nullptr);
    CheckReport ok;
    game::CheckEnemy(*root.GetComponent<game::EnemyStats>(), ok);
    EXPECT_TRUE(ok.Empty()) << FindingLines(ok.Findings());

    w.World().DestroyTemplate(sensor);
    root.AddComponent<SphereCollider>().SetTrigger(true);
    root.AddComponent<game::MapNavigator>();
    CheckReport report;
    game::CheckEnemy(*root.GetComponent<game::EnemyStats>(), report);
    ASSERT_EQ(report.Findings().size(), 1u) << FindingLines(report.Findings());
    EXPECT_EQ(report.Findings()[0].field, "MapNavigator");
}

}  // namespace
