/*
 * Carries out a purchase from the build panel: slot, template, shop and balance are checked first,
 * then the crate is placed, the price taken, the panel closed and the sale reported. The slot
 * reference ties the panel to the map: TurretSlot sets it on a tap and a purchase clears it.
 */
#include "game/towers/TurretSelectionGUI.h"

#include "game/match/MatchGUIController.h"
#include "game/match/ShopManager.h"
#include "game/towers/SelectableTower.h"
#include "game/towers/TurretSlot.h"
#include "platform/sdk/Sdk.h"

namespace game {

ENGINE_DEFINE_TYPE(TurretSelectionGUI)

void TurretSelectionGUI::Describe(engine::TypeBuilder<TurretSelectionGUI>& t) {
    t.Field("turretSlot", &TurretSelectionGUI::turretSlot)
        .Operation("BuildTurret", &TurretSelectionGUI::BuildTurret);
}

void TurretSelectionGUI::BuildTurret(engine::SceneObject* turretPrefab) {
    TurretSlot* slot = turretSlot.Get();
    ShopManager* shop = ShopManager::instance.Get();
    if (!slot || !slot->isEmpty || !turretPrefab || !shop) return;
    // The price comes from the template's own SelectableTower, so it is known before anything is
    // cloned.
    const auto* record = turretPrefab->GetComponent<SelectableTower>();
    if (!record) {
        engine::log::Error("TurretSelectionGUI: the template '" + turretPrefab->GetName() +
                           "' is not a tower");
        return;
    }
    const std::int32_t price = record->buyPrice;
    // Returning here keeps turretSlot set, so another tower can still be bought for the same slot.
    if (!shop->CanBuy(price)) {
        engine::log::Info(kNotEnoughCoins);
        return;
    }
    slot->SpawnCrate(turretPrefab);
    shop->UseCoins(price);
    if (MatchGUIController* hud = MatchGUIController::instance.Get())
        hud->ToggleTowerSelection(false, nullptr);
    turretSlot = nullptr;  // also when the HUD drives another panel
    engine::sdk::Analytics().DesignEvent("BuyTurret_" + turretPrefab->GetName());
}

}  // namespace game
