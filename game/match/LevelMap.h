#pragma once
// What the match needs to know about a level's map beyond its objects: where the enemies enter
// and which part of the world the camera must show. It sits on the map template's root, so every
// level brings its own spawn points and framing while all levels play in the one match scene.
//
// When the map declares spawn points, the level loader hands them to the spawner in place of the
// scene's own; a wave's spawnerIndex then indexes this list.
#include <vector>

#include "platform/core/Core.h"

namespace game {

class LevelMap : public engine::Component {
    ENGINE_COMPONENT(LevelMap, engine::Component)
public:
    std::vector<engine::Ref<engine::SceneObject>> spawnPoints;  // inside the map; may be empty
    engine::Vec3 boundsCenter;                                  // what the camera frames, map-local
    engine::Vec3 boundsSize{20, 2, 12};                         // full extents, world units

    /// The eight corners of the bounds in world space (the map's position and rotation applied,
    /// its scale ignored).
    std::vector<engine::Vec3> WorldBoundsCorners() const;

    static void Describe(engine::TypeBuilder<LevelMap>& t);
};

}  // namespace game
