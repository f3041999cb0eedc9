#include "game/enemies/PathTile.h"

namespace game {

ENGINE_DEFINE_TYPE(PathTile)

void PathTile::Describe(engine::TypeBuilder<PathTile>& t) { t.Field("nextWaypoint", &PathTile::nextWaypoint); }

}  // namespace game
