#pragma once
// The match's coin balance. Every change is shown on the HUD and announced through the static
// OnCoinsChange, which outlives the match scene: subscribers remove their handler in their
// destroy hook.
#include <cstdint>

#include "platform/core/Core.h"

namespace game {

class ShopManager : public engine::Component {
    ENGINE_COMPONENT(ShopManager, engine::Component)
public:
    /// The live shop (set in the creation hook; empty once it is destroyed).
    static engine::Ref<ShopManager> instance;
    /// Raised with the new balance after every change. Starts with one handler that does nothing;
    /// adding and removing handlers are lock-free.
    static engine::CallbackList<std::int32_t> OnCoinsChange;

    std::int32_t startingCoins = 0;  // set from the level by the loader before the start hook
    std::int32_t currentCoins = 0;

    /// Credits `amount` coins.
    void AddCoins(std::int32_t amount);
    /// Debits `amount` when the balance covers it; otherwise nothing changes and nothing is raised.
    /// Callers that must not overspend compare first (CanBuy), since a refusal gives no sign.
    void UseCoins(std::int32_t amount);
    /// The balance covers `amount` (a price equal to the balance can be paid).
    bool CanBuy(std::int32_t amount) const { return currentCoins >= amount; }

    void OnCreate() override;
    void OnStart() override;

    static void Describe(engine::TypeBuilder<ShopManager>& t);

private:
    void Announce();
};

}  // namespace game
