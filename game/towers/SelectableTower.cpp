/*
 * Runs a built tower through inactivity, selection and its end by sale or replacement. Two private
 * values govern this: m_InactiveTime, which OnFrame counts down and turns into the turret's
 * enabled state, and m_retired, which Upgrade and Sell both set and test. Select clones the range
 * indicator and hands the tower and its prices to the shared options panel, whose buttons lead
 * back to Upgrade or Sell. CheckTower validates the authored fields and the upgrade chain that
 * these methods rely on.
 */
#include "game/towers/SelectableTower.h"

#include <set>

#include "game/match/MatchGUIController.h"
#include "game/towers/AttackTurret.h"
#include "game/towers/TowerSelectionOptions.h"
#include "game/towers/TurretSlot.h"
#include "platform/anim/Anim.h"
#include "platform/physics/Physics.h"
#include "platform/sdk/Sdk.h"

namespace game {

using engine::SceneObject;
using engine::Vec3;

ENGINE_DEFINE_TYPE(SelectableTower)

namespace {

// Problems on the tower itself are gathered together, whereas the walk along the upgrade chain
// stops at its first problem, because the later steps are judged against the earlier ones.
void CheckTower(const SelectableTower& tower, engine::CheckReport& report) {
    const SceneObject& owner = tower.Owner();
    if (owner.GetTransform().Parent())
        report.Add("SelectableTower", "a tower's SelectableTower belongs on the template's root");
    if (!owner.GetComponent<AttackTurret>())
        report.Add("SelectableTower", "the tower '" + owner.GetName() + "' has no AttackTurret beside it");
    if (tower.level < 1) report.Add("SelectableTower.level", "levels count from 1");
    if (!tower.rangeIndicatorPrefab)
        report.Add("SelectableTower.rangeIndicatorPrefab", "no range indicator template");
    const SceneObject* next = tower.nextUpgadePrefab.Get();
    // No next template is valid: it marks the top level, so there is no chain to walk.
    if (!next) return;
    if (!tower.hasUpgrade)
        report.Add("SelectableTower.hasUpgrade",
                   "nextUpgadePrefab is set but hasUpgrade is off: the options panel would take the price "
                   "for nothing");
    // Walk the chain: every step a tower one level up, and no template twice.
    std::set<const SceneObject*> seen{&owner};
    // Trails one step behind the loop variable, so each step's level can be compared with that of
    // the tower leading to it.
    const SelectableTower* at = &tower;
    for (const SceneObject* step = next; step; step = at->nextUpgadePrefab.Get()) {
        const auto* stepTower = step->GetComponent<SelectableTower>();
        if (!stepTower) {
            report.Add("SelectableTower.nextUpgadePrefab",
                       "the upgrade '" + step->GetName() + "' has no SelectableTower on its root");
            return;
        }
        // The set already holds the starting tower, so a chain that leads back to it is caught as
        // well as a loop further along. Leaving here is also what ends the walk on a cycle.
        if (!seen.insert(step).second) {
            report.Add("SelectableTower.nextUpgadePrefab",
                       "the upgrade chain comes back to '" + step->GetName() + "'");
            return;
        }
        // Level 1 must lead to 2 and 2 to 3; a step from 1 to 3, or from 2 to 2, is reported.
        if (stepTower->level != at->level + 1) {
            report.Add("SelectableTower.nextUpgadePrefab",
                       "'" + step->GetName() + "' has level " + std::to_string(stepTower->level) +
                           " after level " + std::to_string(at->level) + "; levels count up by one");
            return;
        }
        at = stepTower;
    }
}

}  // namespace

void SelectableTower::Describe(engine::TypeBuilder<SelectableTower>& t) {
    t.Field("level", &SelectableTower::level)
        .Field("turretName", &SelectableTower::turretName)
        .Field("destroyDelay", &SelectableTower::destroyDelay)
        .Field("spawnVerticalOffset", &SelectableTower::spawnVerticalOffset)
        .Field("spawnInactiveDelay", &SelectableTower::spawnInactiveDelay)
        .Field("upgradeInactiveDelay", &SelectableTower::upgradeInactiveDelay)
        .Field("buyPrice", &SelectableTower::buyPrice)
        .Field("sellPrice", &SelectableTower::sellPrice)
        .Field("hasUpgrade", &SelectableTower::hasUpgrade)
        .Field("upgradePrice", &SelectableTower::upgradePrice)
        .Field("rangeIndicatorPrefab", &SelectableTower::rangeIndicatorPrefab)
        .Field("nextUpgadePrefab", &SelectableTower::nextUpgadePrefab)
        .Field("turretSlot", &SelectableTower::turretSlot)
        .Operation("SetInactive", &SelectableTower::SetInactive)
        .Operation("Select", &SelectableTower::Select)
        .Operation("Deselect", &SelectableTower::Deselect)
        .Operation("Upgrade", &SelectableTower::Upgrade)
        .Operation("Sell", &SelectableTower::Sell)
        .Check(&CheckTower);
}

bool SelectableTower::CanUpgrade() const {
    const SceneObject* next = nextUpgadePrefab.Get();
    // A next template without a turret counts as no next level.
    return hasUpgrade && next && next->GetComponent<AttackTurret>() && !m_retired;
}

void SelectableTower::SetInactive(float duration) {
    m_InactiveTime = duration;
    // Only switches off. With a duration of zero or less the turret keeps its state here, and
    // OnFrame switches it on. The turret is looked up directly because attackTurret is filled only
    // in OnStart, while Upgrade calls this on a clone it has just made.
    if (duration > 0)
        if (auto* turret = GetComponent<AttackTurret>()) turret->SetEnabled(false);
}

void SelectableTower::OnStart() {
    if (MatchGUIController* hud = MatchGUIController::instance.Get()) optionsGUI = hud->towerSelectionOptions;
    attackTurret = GetComponent<AttackTurret>();
}

// Reasserts the turret's state from the inactive time in each frame, so a turret switched off by
// other means comes back on in the next frame once the time has run out. To keep a turret off, set
// the inactive time.
void SelectableTower::OnFrame() {
    AttackTurret* turret = attackTurret.Get();
    if (m_InactiveTime > 0) {
        // With 0.01 s left and a frame of 0.016 s this drops below zero, yet the turret stays off
        // for this frame and is enabled in the next one. For kForever the subtraction changes
        // nothing: a frame's time is far below the precision of the largest float, so the result
        // rounds back to the same value.
        m_InactiveTime -= Owner().GetWorld().GetEngine().GetTime().Delta();
        if (turret && turret->IsEnabled()) turret->SetEnabled(false);
    } else if (turret && !turret->IsEnabled()) {
        turret->SetEnabled(true);
    }
}

void SelectableTower::Select() {
    if (m_InactiveTime > 0) return;
    EnableRangeIndicator();
    EnableOptions();
}

void SelectableTower::EnableRangeIndicator() {
    // Selecting a tower twice keeps the one indicator instead of stacking a second on top.
    if (rangeIndicator) return;
    const SceneObject* prefab = rangeIndicatorPrefab.Get();
    const AttackTurret* turret = GetComponent<AttackTurret>();
    if (!prefab || !turret) return;
    engine::ClonePlacement under;
    // As a child of the tower, the indicator follows its transform.
    under.parent = &GetTransform();
    under.keepWorld = true;
    SceneObject& indicator = Owner().GetWorld().Clone(*prefab, under);
    engine::Transform& t = indicator.GetTransform();
    t.SetPosition(GetTransform().Position());
    // The clone's own x scale is taken as the size for a range of 1 and multiplied by the turret's
    // range: a scale of 0.5 and a range of 3 give 1.5 in both x and y. Its y scale is not used, so
    // the two axes come out equal.
    const float x = t.LocalScale().x;
    t.SetLocalScale({turret->range * x, turret->range * x, 1});
    rangeIndicator = &indicator;
}

void SelectableTower::EnableOptions() {
    SceneObject* panel = optionsGUI.Get();
    if (!panel) return;
    auto* options = panel->GetComponent<TowerSelectionOptions>();
    if (options) {
        // Set before the panel is activated, because the enable hook reads targetTower to decide
        // whether the upgrade button shows.
        options->targetTower = this;
        // The prices go in before the panel is shown, so that its enable hook greys the upgrade
        // button for this tower's price rather than the last one's.
        options->sellPrice = sellPrice;
        options->upgradePrice = upgradePrice;
    }
    panel->SetActive(true);
    if (options) options->SetValues();
}

void SelectableTower::Deselect() {
    if (SceneObject* indicator = rangeIndicator.Get()) Owner().GetWorld().Destroy(*indicator);
    rangeIndicator = nullptr;
    if (SceneObject* panel = optionsGUI.Get()) panel->SetActive(false);
}

void SelectableTower::Upgrade() {
    if (!CanUpgrade()) return;
    TurretSlot* slot = turretSlot.Get();
    SceneObject* crate = slot ? slot->slotCrate.Get() : nullptr;
    engine::Transform* mount = crate && !crate->GetTransform().Children().empty()
                                   ? crate->GetTransform().Children().front()
                                   : nullptr;
    if (!mount) {
        engine::log::Warning("SelectableTower '" + Owner().GetName() + "': no slot crate to upgrade in");
        return;
    }
    // CanUpgrade has already found this reference set, so it can be dereferenced without a test.
    const SceneObject& next = *nextUpgadePrefab.Get();
    engine::sdk::Analytics().DesignEvent("UpgradeTurret_" + next.GetName());
    // Stops the old turret at once, so that it cannot act beside its replacement before Destroy
    // takes effect.
    SetInactive(kForever);
    m_retired = true;

    engine::ClonePlacement under;
    under.parent = mount;
    SceneObject& clone = Owner().GetWorld().Clone(next, under);
    if (auto* upgraded = clone.GetComponent<SelectableTower>()) {
        upgraded->Deselect();
        // The delay and the vertical offset come from the new tower's own fields, not from the one
        // being replaced.
        upgraded->SetInactive(upgraded->upgradeInactiveDelay);
        // The clone needs the slot for its own later Upgrade or Sell, since both give up without
        // one.
        upgraded->turretSlot = slot;
        engine::Transform& t = clone.GetTransform();
        // Added to the position that cloning gave it: with the default offset of 0.07, a height of
        // 1 becomes 1.07.
        t.SetPosition(t.Position() + Vec3{0, upgraded->spawnVerticalOffset, 0});
    }
    slot->slotTurret = &clone;
    if (auto* animator = clone.GetComponent<engine::AnimationStateMachine>())
        animator->SetTrigger(kSpawnTrigger);
    // The panel still targets this tower, which is about to go, so it is closed rather than
    // switched to the new level.
    if (SceneObject* panel = optionsGUI.Get()) panel->SetActive(false);
    Owner().GetWorld().Destroy(Owner());
}

void SelectableTower::Sell() {
    TurretSlot* slot = turretSlot.Get();
    if (m_retired || !slot) return;
    // Set before the routines start, because the tower stays in the world until destroyDelay has
    // passed and could be asked to sell again.
    m_retired = true;
    engine::sdk::Analytics().DesignEvent("SellTurret_" + Owner().GetName());
    slot->isEmpty = true;
    SetInactive(kForever);
    // These routines are started on the tower, not on the slot, so the tower has to outlive them.
    // A destroyDelay of 1 s leaves room for a crate that closes after 0.5 s.
    StartRoutine(slot->TurretSpawnAnimation(0, false));
    StartRoutine(slot->CrateSpawnAnimation(slot->crateCloseAnimationDelay, false));
    if (auto* box = slot->GetComponent<engine::BoxCollider>()) box->SetEnabled(true);
    if (SceneObject* panel = optionsGUI.Get()) panel->SetActive(false);
    Deselect();
    StartRoutine(DestroyTurret(destroyDelay));
}

engine::Routine SelectableTower::DestroyTurret(float delay) {
    co_await engine::WaitSeconds{delay};
    Owner().GetWorld().Destroy(Owner());
}

}  // namespace game
