#pragma once
// The options panel of the selected tower, one panel of the HUD shared by all towers: name,
// level marks, damage, reload time and range, the sell and upgrade prices and what the next
// level adds. Its buttons upgrade and sell. The upgrade button shows only when an upgrade will
// act, and is greyed out and not pressable while the balance is below the upgrade price; it
// follows every coin change.
//
// Numbers: "." separates decimals; the general format is the shortest text that reads back to
// the same value. Next-level differences are taken in single precision, widened to double and
// rounded to 2 decimals, halves to even; a negative difference carries its own sign only.
#include <cstdint>
#include <string>
#include <vector>

#include "game/towers/SelectableTower.h"
#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

namespace game {

class TowerSelectionOptions : public engine::Component {
    ENGINE_COMPONENT(TowerSelectionOptions, engine::Component)
public:
    std::int32_t sellPrice = 0;     // copied from the selected tower
    std::int32_t upgradePrice = 0;  // copied from the selected tower
    engine::Ref<engine::UiText> turretName;
    engine::Ref<engine::UiText> sellPriceText;
    engine::Ref<engine::UiText> upgradePriceText;
    engine::Ref<engine::SceneObject> upgradeButton;               // with a UiButton
    std::vector<engine::Ref<engine::UiText>> upgradeButtonTexts;  // greyed out with the button
    engine::Ref<SelectableTower> targetTower;                     // kept after deselection
    engine::Ref<engine::UiText> GUI_CurrentAttackDamage;
    engine::Ref<engine::UiText> GUI_CurrentAttackSpeed;
    engine::Ref<engine::UiText> GUI_CurrentRange;
    engine::Ref<engine::UiText> GUI_NextAttackDamage;
    engine::Ref<engine::UiText> GUI_NextAttackSpeed;
    engine::Ref<engine::UiText> GUI_NextRange;
    std::vector<engine::Ref<engine::SceneObject>> currentTurretLevelLabel;  // index: level - 1
    std::vector<engine::Ref<engine::SceneObject>> nextTurretLevelLabel;     // index: level - 1

    static constexpr engine::Color32 kAffordable{255, 255, 255, 255};
    static constexpr engine::Color32 kUnaffordable{255, 255, 255, 50};

    /// Shows, hides and greys the upgrade button; nothing before a tower was selected.
    void UpdateTurretOptionsInfo();
    /// Fills every text and level mark from the target tower.
    void SetValues();
    /// Pays the upgrade price and upgrades the target, when the upgrade will act and is affordable.
    void GUI_UpgradeTower();
    /// Pays out the sell price and sells the target, when it is live and not yet sold or upgraded.
    void GUI_SellTower();

    /// The general number format: the shortest text that reads back to `value`, "." for decimals.
    static std::string General(float value);
    static std::string General(double value);
    /// A next-level difference: `next - current` in single precision, widened and rounded to two
    /// decimals (halves to even), in the general format.
    static std::string Difference(float next, float current);

    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDestroy() override;

    static void Describe(engine::TypeBuilder<TowerSelectionOptions>& t);

private:
    /// The turret of the target's next level, or null when there is none (or it has no turret).
    const AttackTurret* NextTurret() const;
    void FillNext(const AttackTurret& current, const AttackTurret* next, std::int32_t level);

    std::uint64_t m_coinsHandler = 0;
};

}  // namespace game
