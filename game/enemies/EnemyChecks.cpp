/*
 * Checks authored enemies, goals and path tiles and adds a finding to a CheckReport for each
 * broken rule. Path tiles are judged in two ways: CheckDeadEndTile and CheckTileLoops measure one
 * tile against the goals in its own template tree, while a rule registered with the AssetStore
 * gathers tiles and goals over all roots of a scene. The per-tile functions return early for files
 * under scenes/, so the two do not report the same tile twice. Both ways share InsideAnyGoal for
 * the geometry and ReportLoops for the walk along successors. CheckEnemy and CheckGoal look at
 * components instead.
 */
#include "game/enemies/EnemyChecks.h"

#include <cmath>
#include <string>
#include <unordered_set>

#include "game/enemies/EnemySounds.h"
#include "game/enemies/EnemyStats.h"
#include "game/enemies/GUI_CoinDrop.h"
#include "game/enemies/GUI_EnemyHealth.h"
#include "game/enemies/MapNavigator.h"
#include "game/enemies/PathEnd.h"
#include "game/enemies/PathTile.h"
#include "game/enemies/PathTraveler.h"
#include "platform/assets/Assets.h"
#include "platform/physics/Physics.h"

namespace game {
using namespace engine;

namespace {

constexpr const char* kMatchScene = "SampleScene";

// Returns the first trigger box on the goal's own object. Solid boxes are passed over, and null
// means the goal can contain no point.
const BoxCollider* GoalBox(const PathEnd& goal) {
    for (const BoxCollider* box : goal.Owner().GetComponents<BoxCollider>())
        if (box->IsTrigger()) return box;
    return nullptr;
}

// Recurses up to the root and joins the names on the way back, so a tile "T" under "Map" gives
// "Map/T".
std::string PathOf(const SceneObject& o) {
    const SceneObject* parent = o.ParentObject();
    return parent ? PathOf(*parent) + "/" + o.GetName() : o.GetName();
}

const SceneObject& RootOf(const SceneObject& o) {
    const SceneObject* r = &o;
    while (const SceneObject* p = r->ParentObject()) r = p;
    return *r;
}

std::string Where(Vec3 p) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%g, %g, %g)", static_cast<double>(p.x), static_cast<double>(p.y),
                  static_cast<double>(p.z));
    return buf;
}

// Reports either a missing template or a missing component, not both: without a root there is
// nothing to search.
void CheckTemplateRoot(const Ref<SceneObject>& prefab, const TypeInfo& expected, const char* field,
                       CheckReport& report) {
    const SceneObject* root = prefab.Get();
    if (!root) {
        report.Add(field, "no template");
    } else if (!root->GetComponent(expected)) {
        report.Add(field,
                   "the template '" + root->GetName() + "' has no " + expected.Name() + " on its root");
    }
}

bool FindNamed(const SceneObject& o, std::string_view name) {
    if (o.GetName() == name) return true;
    for (const Transform* child : o.GetTransform().Children())
        if (FindNamed(child->Owner(), name)) return true;
    return false;
}

/// Dead-end tiles outside every goal of `goals`, one finding each at the tile's own path.
void ReportDeadEnds(const std::vector<const PathTile*>& tiles, const std::vector<const PathEnd*>& goals,
                    const std::string& file, CheckReport& report) {
    for (const PathTile* tile : tiles) {
        // Only tiles with an empty successor list count as dead ends; the rest are left to
        // ReportLoops.
        if (!tile->nextWaypoint.empty()) continue;
        const Vec3 p = tile->GetTransform().Position();
        if (InsideAnyGoal(p, goals)) continue;
        report.Add({file, PathOf(tile->Owner()), "PathTile.nextWaypoint",
                    "a tile without successors must lie inside a goal (PathEnd trigger box); its centre " +
                        Where(p) + " is outside every goal, so enemies would stop there"});
    }
}

/// True when an enemy on `start` can reach a goal: some tile on its way (itself included) lies in
/// a goal box or ends the path (dead ends outside every goal have their own finding).
bool ReachesGoal(const PathTile& start, const std::vector<const PathEnd*>& goals) {
    // Depth-first walk along the successors. `seen` holds each tile ever put on the stack, the
    // start included, so a loop cannot keep the walk going: for A to B to A with no goal, both are
    // popped once, the stack runs empty and the result is false.
    std::vector<const PathTile*> open{&start};
    std::unordered_set<const PathTile*> seen{&start};
    while (!open.empty()) {
        const PathTile* tile = open.back();
        open.pop_back();
        if (tile->nextWaypoint.empty() || InsideAnyGoal(tile->GetTransform().Position(), goals)) return true;
        // Empty references are skipped, and insert gives false for a tile met before, for example
        // where two branches join again.
        for (const Ref<PathTile>& next : tile->nextWaypoint)
            if (const PathTile* n = next.Get(); n && seen.insert(n).second) open.push_back(n);
    }
    return false;
}

/// Tiles that are their own successor, or from which no goal can be reached.
void ReportLoops(const PathTile& tile, const std::vector<const PathEnd*>& goals, const std::string& file,
                 const std::string& objectPath, CheckReport& report) {
    // The two checks are independent: a tile outside every goal whose only successor is itself
    // gets a finding from each. The index in the first one tells which entry of the list to
    // change.
    for (std::size_t i = 0; i < tile.nextWaypoint.size(); ++i)
        if (tile.nextWaypoint[i].Get() == &tile)
            report.Add({file, objectPath, "PathTile.nextWaypoint[" + std::to_string(i) + "]",
                        "the tile is its own successor"});
    if (!ReachesGoal(tile, goals))
        report.Add({file, objectPath, "PathTile.nextWaypoint",
                    "no way to a goal from this tile: its successors only lead round in a loop"});
}

// Scene files: a tile and its goal may sit under different roots of the scene.
struct SceneRules {
    SceneRules() {
        AssetStore::RegisterSceneRule(
            [](const std::string& scene, const std::vector<SceneObject*>& roots, CheckReport& report) {
                std::vector<const PathTile*> tiles;
                std::vector<const PathEnd*> goals;
                // All roots are gathered before any tile is judged, because a tile under the first
                // root may lead to a goal under the last.
                for (const SceneObject* r : roots) {
                    for (const PathTile* t : r->GetComponentsInChildren<PathTile>(true)) tiles.push_back(t);
                    for (const PathEnd* g : r->GetComponentsInChildren<PathEnd>(true)) goals.push_back(g);
                }
                ReportDeadEnds(tiles, goals, report.File(), report);
                for (const PathTile* t : tiles)
                    ReportLoops(*t, goals, report.File(), PathOf(t->Owner()), report);
                (void)scene;
            });
        AssetStore::RegisterSceneRule(
            [](const std::string& scene, const std::vector<SceneObject*>& roots, CheckReport& report) {
                if (scene != kMatchScene) return;
                // One match under any root is enough, and the finding is added only after every
                // root has been searched.
                for (const SceneObject* r : roots)
                    if (FindNamed(*r, EnemyStats::kHealthCanvasName)) return;
                report.Add("", std::string("the match scene has no object named '") +
                                   EnemyStats::kHealthCanvasName +
                                   "' (the world-space canvas of the enemies' health bars and coin pop-ups)");
            });
    }
};
// Constructing this object during static initialisation is what registers both rules; nothing
// reads it afterwards.
const SceneRules s_sceneRules;

}  // namespace

bool InsideAnyGoal(Vec3 point, const std::vector<const PathEnd*>& goals) {
    // Lets a centre lying exactly on a face of the box pass despite rounding. It applies in the
    // goal's local units, so a scaled goal scales the margin too.
    constexpr float kTolerance = 1e-4f;
    for (const PathEnd* goal : goals) {
        const BoxCollider* box = GoalBox(*goal);
        if (!box) continue;
        // Testing in the goal's local space takes its rotation and scale into account, and
        // subtracting the box centre makes the test symmetric. With a size of 2 along x the half
        // is 1, so a local x of -1 or 1 is inside and 1.5 is outside. The absolute value of the
        // half keeps a negative size from rejecting everything.
        const Vec3 local = goal->GetTransform().InverseTransformPoint(point) - box->Center();
        const Vec3 half = box->Size() * 0.5f;
        if (std::fabs(local.x) <= std::fabs(half.x) + kTolerance &&
            std::fabs(local.y) <= std::fabs(half.y) + kTolerance &&
            std::fabs(local.z) <= std::fabs(half.z) + kTolerance)
            return true;
    }
    return false;
}

// No check returns early, so one pass lists everything wrong with an enemy. Later checks therefore
// cannot rely on earlier ones having passed.
void CheckEnemy(const EnemyStats& enemy, CheckReport& report) {
    const SceneObject& o = enemy.Owner();
    if (!o.CompareTag(EnemyStats::kEnemyTag))
        report.Add("tag", std::string("an enemy must be tagged '") + EnemyStats::kEnemyTag + "' (it is '" +
                              o.Tag() + "'), so that removing all enemies finds it");
    if (o.Layer() != EnemyStats::kEnemyLayer)
        report.Add("layer", "an enemy must be on layer " + std::to_string(EnemyStats::kEnemyLayer) +
                                " (it is on " + std::to_string(o.Layer()) +
                                "), the only one turrets look at");
    if (!o.GetComponent<EnemySounds>())
        report.Add("EnemySounds", "an enemy needs EnemySounds beside EnemyStats");
    if (!o.GetComponent<PathTraveler>())
        report.Add("PathTraveler", "an enemy needs a PathTraveler beside EnemyStats");
    if (!o.GetComponent<KinematicBody>())
        report.Add("KinematicBody", "an enemy needs a kinematic body on the object with EnemyStats");
    if (!o.GetComponent<Collider>())
        report.Add("Collider",
                   "an enemy needs a collider on the object with EnemyStats (the goal, the gates and the "
                   "projectiles "
                   "look for EnemyStats on the collider's own object)");
    bool sensor = false;
    // The search starts at the children, so a MapNavigator on the enemy's own object does not
    // count. The trigger collider must sit on the same object as the navigator, at whatever depth
    // that is.
    for (const Transform* child : o.GetTransform().Children()) {
        for (const MapNavigator* nav : child->Owner().GetComponentsInChildren<MapNavigator>(true)) {
            for (const Collider* c : nav->Owner().GetComponents<Collider>())
                if (c->IsTrigger()) sensor = true;
        }
    }
    if (!sensor)
        report.Add("MapNavigator",
                   "an enemy needs a child object with a MapNavigator and a trigger collider (its sensor)");
    if (enemy.health < 1) report.Add("EnemyStats.health", "full health must be at least 1");
    if (enemy.damage < 0)
        report.Add("EnemyStats.damage", "expected 0 or more, got " + std::to_string(enemy.damage));
    // A missing traveler was reported above, so only a present one is tested here. Writing the
    // test as !(speed > 0) also catches NaN, which speed <= 0 would let through.
    if (const PathTraveler* traveler = o.GetComponent<PathTraveler>(); traveler && !(traveler->speed > 0))
        report.Add("PathTraveler.speed", "expected more than 0, got " + std::to_string(traveler->speed));
    CheckTemplateRoot(enemy.healthGuiPrefab, GUI_EnemyHealth::StaticType(), "EnemyStats.healthGuiPrefab",
                      report);
    CheckTemplateRoot(enemy.GUICoinDrop, GUI_CoinDrop::StaticType(), "EnemyStats.GUICoinDrop", report);
}

void CheckGoal(const PathEnd& goal, CheckReport& report) {
    if (!GoalBox(goal)) report.Add("PathEnd", "the goal needs a trigger box collider on its object");
}

void CheckTileLoops(const PathTile& tile, CheckReport& report) {
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    if (report.File().rfind("scenes/", 0) == 0) return;  // the scene rule sees all of the scene's roots
    const SceneObject& root = RootOf(tile.Owner());
    std::vector<const PathEnd*> goals;
    for (const PathEnd* g : root.GetComponentsInChildren<PathEnd>(true)) goals.push_back(g);
    // If the tree holds no goal the list is empty, and only a dead end can satisfy the walk; a
    // tile whose way just circles is then reported.
    ReportLoops(tile, goals, report.File(), report.ObjectPath(), report);
}

void CheckDeadEndTile(const PathTile& tile, CheckReport& report) {
    if (!tile.nextWaypoint.empty()) return;
    if (report.File().rfind("scenes/", 0) == 0) return;  // the scene rule sees all of the scene's roots
    const SceneObject& root = RootOf(tile.Owner());
    // A template that is a tile on its own is a building block: its instances give the successors
    // and are checked in the map or scene that places them.
    if (&root == &tile.Owner()) return;
    std::vector<const PathEnd*> goals;
    for (const PathEnd* g : root.GetComponentsInChildren<PathEnd>(true)) goals.push_back(g);
    const Vec3 p = tile.GetTransform().Position();
    // An empty goal list contains no point, so in a tree without goals each dead end below the
    // root is reported.
    if (!InsideAnyGoal(p, goals))
        report.Add("PathTile.nextWaypoint",
                   "a tile without successors must lie inside a goal (PathEnd trigger box); "
                   "its centre " +
                       Where(p) + " is outside every goal, so enemies would stop there");
}

}  // namespace game
