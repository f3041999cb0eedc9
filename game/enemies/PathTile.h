#pragma once
// A tile of the path network: a node of a directed graph whose trigger volume the enemies'
// sensors enter. Tiles also serve as ground for projectiles.
#include <vector>

#include "platform/core/Core.h"

namespace game {

class PathTile : public engine::Component {
    ENGINE_COMPONENT(PathTile, engine::Component)
public:
    /// The tiles that may follow this one: none at the goal, one on a plain stretch, several at
    /// a fork. Joins need nothing special: several tiles list the same successor.
    std::vector<engine::Ref<PathTile>> nextWaypoint;

    static void Describe(engine::TypeBuilder<PathTile>& t);
};

}  // namespace game
