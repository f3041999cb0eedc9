/*
 * Fills the options panel for the selected tower and turns its button clicks into coin changes
 * followed by a tower call. The tower sets targetTower and both prices first, then activates the
 * panel, then calls SetValues. Labels are written by SetValues and FillNext, while
 * UpdateTurretOptionsInfo handles only the upgrade button, so that it can be refreshed alone when
 * the panel is enabled or the coins change. The prices shown, tested and paid are the panel's own
 * copies.
 */
#include "game/towers/TowerSelectionOptions.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

#include "game/match/ShopManager.h"
#include "game/towers/AttackTurret.h"
#include "game/towers/SelectableTower.h"

namespace game {

using engine::SceneObject;
using engine::UiText;

ENGINE_DEFINE_TYPE(TowerSelectionOptions)

void TowerSelectionOptions::Describe(engine::TypeBuilder<TowerSelectionOptions>& t) {
    t.Field("sellPrice", &TowerSelectionOptions::sellPrice)
        .Field("upgradePrice", &TowerSelectionOptions::upgradePrice)
        .Field("turretName", &TowerSelectionOptions::turretName)
        .Field("sellPriceText", &TowerSelectionOptions::sellPriceText)
        .Field("upgradePriceText", &TowerSelectionOptions::upgradePriceText)
        .Field("upgradeButton", &TowerSelectionOptions::upgradeButton)
        .Field("upgradeButtonTexts", &TowerSelectionOptions::upgradeButtonTexts)
        .Field("targetTower", &TowerSelectionOptions::targetTower)
        .Field("GUI_CurrentAttackDamage", &TowerSelectionOptions::GUI_CurrentAttackDamage)
        .Field("GUI_CurrentAttackSpeed", &TowerSelectionOptions::GUI_CurrentAttackSpeed)
        .Field("GUI_CurrentRange", &TowerSelectionOptions::GUI_CurrentRange)
        .Field("GUI_NextAttackDamage", &TowerSelectionOptions::GUI_NextAttackDamage)
        .Field("GUI_NextAttackSpeed", &TowerSelectionOptions::GUI_NextAttackSpeed)
        .Field("GUI_NextRange", &TowerSelectionOptions::GUI_NextRange)
        .Field("currentTurretLevelLabel", &TowerSelectionOptions::currentTurretLevelLabel)
        .Field("nextTurretLevelLabel", &TowerSelectionOptions::nextTurretLevelLabel)
        .Operation("UpdateTurretOptionsInfo", &TowerSelectionOptions::UpdateTurretOptionsInfo)
        .Operation("SetValues", &TowerSelectionOptions::SetValues)
        .Operation("GUI_UpgradeTower", &TowerSelectionOptions::GUI_UpgradeTower)
        .Operation("GUI_SellTower", &TowerSelectionOptions::GUI_SellTower);
}

namespace {

// Without a format or precision, to_chars writes the fewest digits that read back as the same
// value of type T, and it ignores the locale.
template <class T>
std::string Shortest(T value) {
    std::array<char, 64> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    if (ec != std::errc{}) return "?";
    std::string text(buffer.data(), end);
    // A small loss can round to negative zero: -0.004 becomes -0 at two decimals. Dropping the
    // sign here lets Signed turn it into "+0".
    return text == "-0" ? "0" : text;
}

/// A gain: "+" before values that carry no sign of their own.
std::string Signed(std::string text) { return text.starts_with('-') ? text : "+" + text; }

void SetText(const engine::Ref<UiText>& label, const std::string& text) {
    if (UiText* l = label.Get()) l->SetText(text);
}

void Show(const engine::Ref<UiText>& label, bool on) {
    if (UiText* l = label.Get()) l->Owner().SetActive(on);
}

/// Shows entry `index` of `marks` and hides every other.
void ShowOnly(const std::vector<engine::Ref<SceneObject>>& marks, std::int64_t index) {
    // An index outside the list matches no entry, so it hides all of them; FillNext passes -1 for
    // this purpose.
    for (std::size_t i = 0; i < marks.size(); ++i)
        if (SceneObject* mark = marks[i].Get()) mark->SetActive(static_cast<std::int64_t>(i) == index);
}

}  // namespace

// Float and double need separate overloads. The float 0.1 prints as "0.1", but widened to double
// first it would print as "0.10000000149011612".
std::string TowerSelectionOptions::General(float value) { return Shortest(value); }
std::string TowerSelectionOptions::General(double value) { return Shortest(value); }

// Gives the change at two decimals at most. Going from 1.0 to 1.2 in float leaves slightly more
// than 0.2; scaled by 100, rounded to 20 and divided again, it prints as "0.2".
std::string TowerSelectionOptions::Difference(float next, float current) {
    // For exact halves this means that 0.125 gives 0.12 while 0.375 gives 0.38.
    const float difference = next - current;
    // nearbyint rounds halves to even in the default rounding mode.
    const double rounded = std::nearbyint(static_cast<double>(difference) * 100.0) / 100.0;
    return General(rounded);
}

void TowerSelectionOptions::OnCreate() {
    // The callback holds a Ref and resolves it at each call, instead of keeping a bare pointer to
    // the panel.
    engine::Ref<TowerSelectionOptions> self = this;
    // The subscription lasts from creation to destruction, not just while the panel is shown. The
    // handle must be kept, because OnDestroy needs it to remove this callback.
    m_coinsHandler = ShopManager::OnCoinsChange.Add([self](std::int32_t) {
        if (TowerSelectionOptions* panel = self.Get()) panel->UpdateTurretOptionsInfo();
    });
}

void TowerSelectionOptions::OnStart() { UpdateTurretOptionsInfo(); }
void TowerSelectionOptions::OnEnable() { UpdateTurretOptionsInfo(); }
void TowerSelectionOptions::OnDestroy() { ShopManager::OnCoinsChange.Remove(m_coinsHandler); }

// Yields null when the target, its next template or that template's turret is missing; FillNext
// takes null as the sign to hide the comparison.
const AttackTurret* TowerSelectionOptions::NextTurret() const {
    const SelectableTower* tower = targetTower.Get();
    const SceneObject* next = tower ? tower->nextUpgadePrefab.Get() : nullptr;
    return next ? next->GetComponent<AttackTurret>() : nullptr;
}

void TowerSelectionOptions::UpdateTurretOptionsInfo() {
    const SelectableTower* tower = targetTower.Get();
    if (!tower) return;
    SceneObject* button = upgradeButton.Get();
    if (!button) return;
    // Shown only when Upgrade will act, so the price is never taken for nothing.
    if (!tower->CanUpgrade()) {
        button->SetActive(false);
        return;
    }
    // From here on the button stays visible, and too few coins only make it unclickable and
    // recolour its texts.
    button->SetActive(true);
    const ShopManager* shop = ShopManager::instance.Get();
    // Without a shop nothing counts as affordable, so the button is disabled rather than left as
    // it was.
    const bool affordable = shop && shop->CanBuy(upgradePrice);
    if (auto* b = button->GetComponent<engine::UiButton>()) b->SetInteractable(affordable);
    const engine::Color fill = (affordable ? kAffordable : kUnaffordable).ToColor();
    for (const engine::Ref<UiText>& text : upgradeButtonTexts)
        if (UiText* t = text.Get()) t->SetFaceColor(fill);
}

// Expects sellPrice and upgradePrice to have been copied from the tower already, as EnableOptions
// does; the other values are read from the tower and its turret here.
void TowerSelectionOptions::SetValues() {
    const SelectableTower* tower = targetTower.Get();
    if (!tower) return;
    SetText(turretName, tower->turretName);
    SetText(sellPriceText, std::to_string(sellPrice));
    SetText(upgradePriceText, std::to_string(upgradePrice));
    const AttackTurret* current = tower->GetComponent<AttackTurret>();
    if (!current) return;
    SetText(GUI_CurrentAttackDamage, std::to_string(current->damage));
    // The attack speed label shows the reload time in seconds, so a smaller number means faster
    // fire.
    SetText(GUI_CurrentAttackSpeed, General(current->reloadTime) + "s");
    SetText(GUI_CurrentRange, General(current->range) + "m");
    // Levels count from 1 and marks from 0, so level 2 shows entry 1. Widening before the
    // subtraction keeps even the lowest 32-bit level from overflowing.
    ShowOnly(currentTurretLevelLabel, static_cast<std::int64_t>(tower->level) - 1);
    FillNext(*current, NextTurret(), tower->level);
}

void TowerSelectionOptions::FillNext(const AttackTurret& current, const AttackTurret* next,
                                     std::int32_t level) {
    // Visibility is set in both directions because the panel is shared: labels hidden for a
    // top-level tower must return for the next one selected.
    Show(GUI_NextAttackDamage, next != nullptr);
    Show(GUI_NextAttackSpeed, next != nullptr);
    Show(GUI_NextRange, next != nullptr);
    if (!next) {
        ShowOnly(nextTurretLevelLabel, -1);
        return;
    }
    // Damage of 20 now and 25 next reads "+5".
    SetText(GUI_NextAttackDamage,
            Signed(Difference(static_cast<float>(next->damage), static_cast<float>(current.damage))));
    // Left without Signed, since an improvement here is a drop: a reload going from 1.0 to 0.8
    // reads "-0.2s".
    SetText(GUI_NextAttackSpeed, Difference(next->reloadTime, current.reloadTime) + "s");
    SetText(GUI_NextRange, Signed(Difference(next->range, current.range)) + "m");
    // Indexed by the current level, so entry 0 of this list belongs to the upgrade from level 1,
    // not to level 1 itself.
    ShowOnly(nextTurretLevelLabel, static_cast<std::int64_t>(level) - 1);
}

void TowerSelectionOptions::GUI_UpgradeTower() {
    SelectableTower* tower = targetTower.Get();
    ShopManager* shop = ShopManager::instance.Get();
    // The coins are tested again at the click, independently of the button's state, because this
    // can also be called as an operation.
    if (!tower || !shop || !tower->CanUpgrade() || !shop->CanBuy(upgradePrice)) return;
    shop->UseCoins(upgradePrice);
    tower->Upgrade();
}

void TowerSelectionOptions::GUI_SellTower() {
    SelectableTower* tower = targetTower.Get();
    ShopManager* shop = ShopManager::instance.Get();
    // Matches the conditions under which Sell returns early, and has to stay in step with them:
    // the refund is added before Sell runs, and Sell reports nothing back.
    if (!tower || !shop || tower->IsRetired() || !tower->turretSlot) return;
    shop->AddCoins(sellPrice);
    tower->Sell();
}

}  // namespace game
