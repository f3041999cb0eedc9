#pragma once
// A build slot of the map. Tapping an empty slot opens the build panel for it; buying a tower
// drops a crate onto the slot with the tower inside (the crate template's first child is the
// mount point). Selling the tower plays the tower's and the crate's closing routines.
//
// Both routines act on the tower and crate that were on the slot when they were started, so
// selling and building again on the same slot within the close delay never closes the new,
// paid-for crate.
#include "platform/core/Core.h"
#include "platform/math/Math.h"

namespace game {

class TurretSlot : public engine::Component {
    ENGINE_COMPONENT(TurretSlot, engine::Component)
public:
    engine::Ref<engine::SceneObject> cratePrefab;  // the crate; its first child is the mount point
    engine::Vec3 crateSpawnOffset;                 // from the slot's position to the crate's
    float crateCloseAnimationDelay = 0;            // seconds after a sale before the crate closes
    engine::Ref<engine::SceneObject> slotTurret;   // the tower in the slot; replaced by an upgrade
    engine::Ref<engine::SceneObject> slotCrate;    // the crate on the slot
    bool isEmpty = true;                           // a tower may be built here

    /// Seconds after "Close" before a closing crate is removed.
    static constexpr float kCrateRemoveDelay = 5;
    static constexpr const char* kOpenTrigger = "Open";
    static constexpr const char* kCloseTrigger = "Close";

    /// Opens the build panel for this slot, unless the slot is taken, the game is paused or has
    /// ended, or the pointer is over the interface.
    void OnTap() override;
    /// Places a crate with a clone of `turretInside` (a tower template) on the slot.
    void SpawnCrate(engine::SceneObject* turretInside);
    /// Routine: after `delay` seconds of scaled time, opens (`on`) or closes and removes the crate
    /// that is on the slot now.
    engine::Routine CrateSpawnAnimation(float delay, bool on);
    /// Routine: after `delay` seconds, "Spawn" (`on`) or "Despawn" on the tower in the slot now.
    engine::Routine TurretSpawnAnimation(float delay, bool on);

    static void Describe(engine::TypeBuilder<TurretSlot>& t);
};

}  // namespace game
