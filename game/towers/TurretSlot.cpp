/*
 * Opens the build panel on a tap and assembles a bought tower on the slot. SpawnCrate clones the
 * crate, mounts a clone of the tower under the crate's first child, links the tower back to the
 * slot and starts the opening routine. The two routines send animation triggers after a wait.
 */
#include "game/towers/TurretSlot.h"

#include "game/match/GameController.h"
#include "game/match/MatchGUIController.h"
#include "game/towers/PointerPress.h"
#include "game/towers/SelectableTower.h"
#include "game/towers/TurretSelectionGUI.h"
#include "platform/anim/Anim.h"

namespace game {

using engine::SceneObject;
using engine::Vec3;

ENGINE_DEFINE_TYPE(TurretSlot)

void TurretSlot::Describe(engine::TypeBuilder<TurretSlot>& t) {
    t.Field("cratePrefab", &TurretSlot::cratePrefab)
        .Field("crateSpawnOffset", &TurretSlot::crateSpawnOffset)
        .Field("crateCloseAnimationDelay", &TurretSlot::crateCloseAnimationDelay)
        .Field("slotTurret", &TurretSlot::slotTurret)
        .Field("slotCrate", &TurretSlot::slotCrate)
        .Field("isEmpty", &TurretSlot::isEmpty)
        .Operation("SpawnCrate", &TurretSlot::SpawnCrate)
        .Check([](const TurretSlot& slot, engine::CheckReport& report) {
            // These are the same crate conditions on which SpawnCrate gives up.
            const SceneObject* crate = slot.cratePrefab.Get();
            if (!crate)
                report.Add("TurretSlot.cratePrefab", "a build slot needs a crate template");
            else if (crate->GetTransform().Children().empty())
                report.Add("TurretSlot.cratePrefab",
                           "the crate '" + crate->GetName() + "' has no first child to mount the tower on");
            if (slot.crateCloseAnimationDelay < 0)
                report.Add("TurretSlot.crateCloseAnimationDelay", "a delay cannot be negative");
        });
}

void TurretSlot::OnTap() {
    if (!isEmpty) return;
    engine::Engine& engine = Owner().GetWorld().GetEngine();
    // A time scale of 0 counts as paused, so the panel cannot open then.
    if (engine.GetTime().TimeScale() == 0 || PointerOverInterface(engine)) return;
    if (const GameController* controller = GameController::instance.Get();
        controller && controller->HasMatchEnded())
        return;
    MatchGUIController* hud = MatchGUIController::instance.Get();
    if (!hud) return;
    hud->ToggleTowerSelection(true, this);
    // The panel needs the slot itself, because BuildTurret does nothing while its turretSlot is
    // empty.
    if (TurretSelectionGUI* panel = hud->turretSelectionPanel.Get()) panel->turretSlot = this;
}

void TurretSlot::SpawnCrate(SceneObject* turretInside) {
    const SceneObject* crateTemplate = cratePrefab.Get();
    // The test for children also guards the front() call below, which is undefined on an empty
    // list. Returning here leaves isEmpty and both slot references as they were.
    if (!turretInside || !crateTemplate || crateTemplate->GetTransform().Children().empty()) {
        engine::log::Error("TurretSlot '" + Owner().GetName() +
                           "': no tower template or no crate template with a mount point; nothing is built");
        return;
    }
    engine::World& world = Owner().GetWorld();
    // OnTap and BuildTurret both test this flag, so from here on the slot refuses a second tower.
    isEmpty = false;
    const Vec3 p = GetTransform().Position() + crateSpawnOffset;
    SceneObject& crate = world.Clone(*crateTemplate, p, engine::Quat::Identity());
    slotCrate = &crate;

    engine::ClonePlacement under;
    under.parent = crate.GetTransform().Children().front();
    SceneObject& tower = world.Clone(*turretInside, under);
    slotTurret = &tower;
    auto* record = tower.GetComponent<SelectableTower>();
    const float raise = record ? record->spawnVerticalOffset : 0;
    // The position is worked out from the slot, not from the mount point, although the tower stays
    // a child of the crate. With p at (2, 0, 3) and a spawnVerticalOffset of 0.5 the tower is put
    // at (2, 0.5, 3).
    tower.GetTransform().SetPosition(p + Vec3{0, raise, 0});

    if (auto* animator = crate.GetComponent<engine::AnimationStateMachine>())
        animator->SetTrigger(kOpenTrigger);
    if (record) {
        record->turretSlot = this;
        record->SetInactive(record->spawnInactiveDelay);
    }
    StartRoutine(CrateSpawnAnimation(0, true));
}

engine::Routine TurretSlot::CrateSpawnAnimation(float delay, bool on) {
    // The crate of this moment: a crate built on the slot during the wait is not ours to close.
    engine::Ref<SceneObject> crate = slotCrate;
    co_await engine::WaitSeconds{delay};
    SceneObject* target = crate.Get();
    if (!target) co_return;
    auto* animator = target->GetComponent<engine::AnimationStateMachine>();
    if (on) {
        if (animator) animator->SetTrigger(kOpenTrigger);
        co_return;
    }
    if (animator) animator->SetTrigger(kCloseTrigger);
    // The delayed removal leaves 5 seconds for the closing animation to play. A crate without an
    // animator is removed after the same time.
    target->GetWorld().Destroy(*target, kCrateRemoveDelay);
}

engine::Routine TurretSlot::TurretSpawnAnimation(float delay, bool on) {
    // Taken before the wait, since an upgrade or a new purchase can replace slotTurret in the
    // meantime. If this tower is gone by then, no trigger is sent.
    engine::Ref<SceneObject> tower = slotTurret;
    co_await engine::WaitSeconds{delay};
    if (SceneObject* target = tower.Get())
        if (auto* animator = target->GetComponent<engine::AnimationStateMachine>())
            animator->SetTrigger(on ? SelectableTower::kSpawnTrigger : SelectableTower::kDespawnTrigger);
}

}  // namespace game
