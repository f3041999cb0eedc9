/*
 * Keeps the match's coin balance: credits and covered debits change it, and both end in Announce,
 * which updates the HUD before raising OnCoinsChange.
 */
#include "game/match/ShopManager.h"

#include "game/match/MatchGUIController.h"
#include "game/match/MatchOrder.h"
#include "platform/math/Saturate.h"

namespace game {

ENGINE_DEFINE_TYPE(ShopManager)

engine::Ref<ShopManager> ShopManager::instance;
engine::CallbackList<std::int32_t> ShopManager::OnCoinsChange;

void ShopManager::Describe(engine::TypeBuilder<ShopManager>& t) {
    t.Field("startingCoins", &ShopManager::startingCoins)
        .Operation("AddCoins", &ShopManager::AddCoins)
        .Operation("UseCoins", &ShopManager::UseCoins)
        .ExecutionOrder(order::kShopManager);
}

void ShopManager::OnCreate() { instance = this; }

// Credits rather than assigns, so the opening balance is announced like a later change.
void ShopManager::OnStart() { AddCoins(startingCoins); }

void ShopManager::AddCoins(std::int32_t amount) {
    currentCoins = engine::SaturatingAdd(currentCoins, amount);
    Announce();
}

void ShopManager::UseCoins(std::int32_t amount) {
    // With 50 coins, a debit of 50 passes and leaves 0, while 51 returns before Announce.
    if (currentCoins < amount) return;
    currentCoins -= amount;
    Announce();
}

void ShopManager::Announce() {
    if (MatchGUIController* hud = MatchGUIController::instance.Get()) hud->SetCoins(currentCoins);
    OnCoinsChange.Raise(currentCoins);
}

}  // namespace game
