#pragma once
// The enemy's sensor: on entering a tile's volume it steers the traveler to the tile's centre
// and picks the tile to head for next, uniformly at random where the path forks.
#include "game/enemies/PathTraveler.h"
#include "platform/core/Core.h"
#include "platform/physics/Physics.h"

namespace game {

class MapNavigator : public engine::Component {
    ENGINE_COMPONENT(MapNavigator, engine::Component)
public:
    engine::Ref<PathTraveler> pathTraveler;  // the traveler of the parent object, found at start

    void OnStart() override;
    void OnVolumeEnter(engine::Collider& other) override;
};

}  // namespace game
