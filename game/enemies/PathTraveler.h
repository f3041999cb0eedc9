#pragma once
// Moves and turns an enemy's kinematic body towards a steering target every physics step. The
// navigator on the enemy's sensor child sets the target and the tile to head for next.
#include "platform/core/Core.h"
#include "platform/physics/Physics.h"

namespace game {

class PathTraveler : public engine::Component {
    ENGINE_COMPONENT(PathTraveler, engine::Component)
public:
    float speed = 1;            // authored walking speed, units per second
    float minimumDistance = 0;  // arrival radius around the steering target, units
    /// Offset from the spawn point at which the spawner places this enemy; its vertical
    /// component also lifts every steering target.
    engine::Vec3 spawnOffset;

    // Run-time state.
    engine::Ref<engine::SceneObject> nextTile;  // tile to head for once the target is reached
    engine::Vec3 nextPosition;                  // the steering target (a tile's centre)
    float lastRemainingDistance = 0;            // distance to the target in the previous step
    engine::Ref<engine::KinematicBody> rb;      // cached in the start hook
    float m_speed = 0;                          // current speed; `speed` at start
    bool didInitialMove = false;                // whether the first physics step has run

    /// Replaces the current speed (units per second); the authored `speed` stays as it is.
    void SetSpeed(float newSpeed) { m_speed = newSpeed; }

    void OnStart() override;
    void OnPhysics() override;

    static void Describe(engine::TypeBuilder<PathTraveler>& t);
};

}  // namespace game
