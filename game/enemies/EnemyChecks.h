#pragma once
// What the enemy code expects of authored data, as rules for the asset checker:
//   - an enemy (an object with EnemyStats, the root of its template) is tagged "Enemy" and
//     carries EnemySounds, a PathTraveler, a kinematic body and a collider, and below it a
//     MapNavigator whose object has a trigger collider (the sensor); its health is at least 1;
//     its health-bar and coin pop-up templates carry GUI_EnemyHealth and GUI_CoinDrop;
//   - every goal (PathEnd) has a trigger box;
//   - every tile without successors lies inside a goal box of the same template tree or scene,
//     since an enemy that reaches it stays there for good;
//   - no tile is its own successor, and from every tile a goal can be reached;
//   - a level's map holds path tiles and a goal;
//   - the match scene "SampleScene" has an object named "EnemyHealthCanvas".
#include <vector>

#include "platform/core/Core.h"

namespace game {

class EnemyStats;
class PathEnd;
class PathTile;

void CheckEnemy(const EnemyStats& enemy, engine::CheckReport& report);
void CheckGoal(const PathEnd& goal, engine::CheckReport& report);
/// Dead-end tiles of a template tree (scenes are checked whole by a scene rule).
void CheckDeadEndTile(const PathTile& tile, engine::CheckReport& report);
/// A tile that is its own successor, or whose successors only loop without reaching a goal.
void CheckTileLoops(const PathTile& tile, engine::CheckReport& report);

/// True when `point` (world) lies inside the trigger box of one of the goals.
bool InsideAnyGoal(engine::Vec3 point, const std::vector<const PathEnd*>& goals);

}  // namespace game
