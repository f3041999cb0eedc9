#include "game/enemies/MapNavigator.h"

#include "game/enemies/PathTile.h"

namespace game {
using namespace engine;

ENGINE_DEFINE_TYPE(MapNavigator)

void MapNavigator::OnStart() {
    SceneObject* parent = Owner().ParentObject();
    pathTraveler = parent ? parent->GetComponentInParent<PathTraveler>() : GetComponent<PathTraveler>();
}

void MapNavigator::OnVolumeEnter(Collider& other) {
    PathTile* tile = other.Owner().GetComponent<PathTile>();
    if (!tile) return;  // projectiles, other sensors, scenery
    PathTraveler* traveler = pathTraveler.Get();
    if (!traveler) return;

    const std::vector<Ref<PathTile>>& next = tile->nextWaypoint;
    const int n = static_cast<int>(next.size());
    if (n > 1) {
        const PathTile* chosen = next[static_cast<std::size_t>(Engine::Get().GetRandom().Range(0, n))].Get();
        traveler->nextTile = chosen ? &chosen->Owner() : nullptr;
    } else if (n == 1) {
        const PathTile* only = next.front().Get();
        traveler->nextTile = only ? &only->Owner() : nullptr;
    }
    // A tile without successors leaves nextTile as it was: that is the tile itself, chosen on
    // entering the previous one, so the enemy settles on its centre.
    traveler->nextPosition = tile->GetTransform().Position();
}

}  // namespace game
