/*
 * Describes a path tile to the engine: its successor list and two checks.
 */
#include "game/enemies/PathTile.h"

#include "game/enemies/EnemyChecks.h"

namespace game {

ENGINE_DEFINE_TYPE(PathTile)

void PathTile::Describe(engine::TypeBuilder<PathTile>& t) {
    t.Field("nextWaypoint", &PathTile::nextWaypoint).Check(&CheckDeadEndTile).Check(&CheckTileLoops);
}

}  // namespace game
