#pragma once
// The record of a built tower, beside its AttackTurret: prices, name, level, delays, the next
// level's template and the slot it stands on, plus its inactive time. While the inactive time
// runs (after it was built or upgraded, and for good once it was sold or replaced) its turret is
// switched off and it cannot be selected.
//
// Selection shows a range indicator around the tower and points the HUD's shared options panel
// at it; the panel's buttons pay and then call Upgrade or Sell. A tower that was sold or
// upgraded ignores any further Sell or Upgrade (a second call would refund twice or put two
// towers in one crate).
#include <cstdint>
#include <limits>
#include <string>

#include "game/towers/AttackTurret.h"
#include "game/towers/TurretSlot.h"
#include "platform/core/Core.h"

namespace game {

class SelectableTower : public engine::Component {
    ENGINE_COMPONENT(SelectableTower, engine::Component)
public:
    std::int32_t level = 1;             // counted from 1; picks the level marks of the options panel
    std::string turretName;             // display name (build panel, options panel)
    float destroyDelay = 0;             // seconds between a sale and the removal of the tower
    float spawnVerticalOffset = 0.07f;  // raise when placed in its crate or created by an upgrade
    float spawnInactiveDelay = 0;       // inactive time after being built
    float upgradeInactiveDelay = 0;     // inactive time after being created by an upgrade
    std::int32_t buyPrice = 0;
    std::int32_t sellPrice = 0;
    bool hasUpgrade = false;                                // whether an upgrade may act
    std::int32_t upgradePrice = 0;                          // coins to upgrade to nextUpgadePrefab
    engine::Ref<engine::SceneObject> rangeIndicatorPrefab;  // sprite with a RangeIndicatorAnimator
    engine::Ref<engine::SceneObject> nextUpgadePrefab;      // next level's template, may be empty
    engine::Ref<TurretSlot> turretSlot;                     // the slot the tower stands on

    /// Inactive time of a sold or replaced tower: it never becomes active again.
    static constexpr float kForever = std::numeric_limits<float>::max();
    static constexpr const char* kSpawnTrigger = "Spawn";
    static constexpr const char* kDespawnTrigger = "Despawn";

    /// Sets the inactive time left, seconds. A positive time switches the turret off at once, so
    /// a tower built between the frame hook and the next physics step cannot fire either.
    void SetInactive(float duration);
    float InactiveTime() const { return m_InactiveTime; }
    bool IsInactive() const { return m_InactiveTime > 0; }
    /// Sold or upgraded: Sell and Upgrade no longer act, and the options panel pays nothing for it.
    bool IsRetired() const { return m_retired; }
    /// Upgrade will act: hasUpgrade is on, a next template with an AttackTurret is set and this
    /// tower is not retired.
    bool CanUpgrade() const;

    /// Shows the range indicator and the options panel, unless the tower is inactive.
    void Select();
    /// Removes the range indicator (at once, so a selection in the same frame makes a fresh one)
    /// and hides the options panel.
    void Deselect();
    void EnableRangeIndicator();
    void EnableOptions();
    /// Replaces this tower by a clone of nextUpgadePrefab in the same crate. The price has been
    /// paid by the caller.
    void Upgrade();
    /// Empties the slot at once, plays the tower's and the crate's closing animations and removes
    /// the tower after destroyDelay. The refund has been paid by the caller.
    void Sell();
    /// Routine: destroys the tower after `delay` seconds of scaled time.
    engine::Routine DestroyTurret(float delay);

    engine::SceneObject* RangeIndicator() const { return rangeIndicator.Get(); }
    engine::SceneObject* OptionsGUI() const { return optionsGUI.Get(); }
    AttackTurret* Turret() const { return attackTurret.Get(); }

    void OnStart() override;
    void OnFrame() override;

    static void Describe(engine::TypeBuilder<SelectableTower>& t);

private:
    engine::Ref<engine::SceneObject> rangeIndicator;  // the live indicator while selected
    engine::Ref<engine::SceneObject> optionsGUI;      // the HUD's options panel
    engine::Ref<AttackTurret> attackTurret;
    float m_InactiveTime = 0;
    bool m_retired = false;
};

}  // namespace game
