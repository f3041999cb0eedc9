/*
 * Keeps a build-panel entry in step with the player's coins. Each coin change and each enabling
 * runs the same refresh, which reads name and price from the template's SelectableTower and the
 * balance from the shop, so no copy of either is kept here. The subscription made on creation must
 * be removed on destruction.
 */
#include "game/towers/GUI_Turret.h"

#include <string>

#include "game/match/ShopManager.h"
#include "game/towers/SelectableTower.h"

namespace game {

ENGINE_DEFINE_TYPE(GUI_Turret)

void GUI_Turret::Describe(engine::TypeBuilder<GUI_Turret>& t) {
    t.Field("turretPrefab", &GUI_Turret::turretPrefab)
        .Field("overlay", &GUI_Turret::overlay)
        .Field("priceText", &GUI_Turret::priceText)
        .Field("turretName", &GUI_Turret::turretName)
        .Operation("UpdateTowerPurchaseInfo", &GUI_Turret::UpdateTowerPurchaseInfo)
        .Check([](const GUI_Turret& entry, engine::CheckReport& report) {
            const engine::SceneObject* prefab = entry.turretPrefab.Get();
            if (!prefab)
                report.Add("GUI_Turret.turretPrefab", "a build-panel entry needs a tower template");
            else if (!prefab->GetComponent<SelectableTower>())
                report.Add("GUI_Turret.turretPrefab",
                           "the template '" + prefab->GetName() + "' has no SelectableTower");
        });
}

void GUI_Turret::OnCreate() {
    // The handler goes with the entry: the list is static and outlives the match scene.
    engine::Ref<GUI_Turret> self = this;
    // Captures a reference instead of `this`, so a call that comes after the entry is gone finds
    // null. The amount passed in is ignored because the refresh reads the balance itself.
    m_coinsHandler = ShopManager::OnCoinsChange.Add([self](std::int32_t) {
        if (GUI_Turret* entry = self.Get()) entry->UpdateTowerPurchaseInfo();
    });
}

void GUI_Turret::OnEnable() { UpdateTowerPurchaseInfo(); }

void GUI_Turret::OnDestroy() { ShopManager::OnCoinsChange.Remove(m_coinsHandler); }

void GUI_Turret::UpdateTowerPurchaseInfo() {
    const engine::SceneObject* prefab = turretPrefab.Get();
    const SelectableTower* record = prefab ? prefab->GetComponent<SelectableTower>() : nullptr;
    if (!record) return;
    if (engine::UiText* price = priceText.Get()) price->SetText(std::to_string(record->buyPrice));
    if (engine::UiText* name = turretName.Get()) name->SetText(record->turretName);
    const ShopManager* shop = ShopManager::instance.Get();
    // Without a shop the balance counts as 0, so any tower with a positive price shows as
    // unaffordable.
    const std::int32_t balance = shop ? shop->currentCoins : 0;
    // At a price of 100 the overlay shows with 99 coins and hides with exactly 100.
    if (engine::SceneObject* o = overlay.Get()) o->SetActive(balance < record->buyPrice);
}

}  // namespace game
