#include "game/enemies/PathTile.h"

namespace tollkeep {

ENGINE_DEFINE_TYPE(PathTile)

void PathTile::Describe(engine::TypeBuilder<PathTile>& t) { t.Field("nextWaypoint", &PathTile::nextWaypoint); }

}  // namespace tollkeep
