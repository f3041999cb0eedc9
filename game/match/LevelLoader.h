#pragma once
// Builds the match from the chosen level: in its creation hook it clones the level's map into
// the scene and hands the level's waves to the spawner and its starting coins to the shop. A map
// whose root carries a LevelMap with spawn points gives the spawner those in place of the scene's.
// The shop and spawner singletons are created before it (execution order, MatchOrder.h), also
// when they are part of the map (their creation hooks run while the map is cloned).
#include "platform/core/Core.h"

namespace game {

class LevelLoader : public engine::Component {
    ENGINE_COMPONENT(LevelLoader, engine::Component)
public:
    engine::Ref<engine::SceneObject> map;  // the clone of the level's map

    void OnCreate() override;

    static void Describe(engine::TypeBuilder<LevelLoader>& t);
};

}  // namespace game
