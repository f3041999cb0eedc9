/*
 * Checks that the shop's balance, its coin label and its coin event agree through the starting
 * credit, purchases and kill rewards. Each scene test sets up a match with a known balance and
 * compares all three after one change. The event list is static, so where a recorder is created
 * relative to Start decides whether it sees the starting credit.
 */
#include <gtest/gtest.h>

#include "MatchScene.h"

using namespace match_test;

namespace {

/// Records OnCoinsChange for the life of a test (the list is static and outlives the scene).
struct CoinEvents {
    // The handler captures `this`, so a recorder must not be copied or moved.
    CoinEvents() {
        id = game::ShopManager::OnCoinsChange.Add([this](std::int32_t v) { values.push_back(v); });
    }
    ~CoinEvents() { game::ShopManager::OnCoinsChange.Remove(id); }
    std::vector<std::int32_t> values;
    engine::CallbackList<std::int32_t>::HandlerId id = 0;
};

}  // namespace

// The recorder comes before the scene so that it hears the starting credit.
TEST(ShopManager, TheStartCreditsTheStartingCoinsAndAnnouncesThemOnce) {
    CoinEvents events;
    MatchScene m({.startingCoins = 120});
    m.AddWave(100, {{1, 1}});
    m.Start();
    EXPECT_EQ(m.shop->currentCoins, 120);
    EXPECT_EQ(m.coinsText->GetText(), "120");
    EXPECT_EQ(events.values, (std::vector<std::int32_t>{120}));
}

TEST(ShopManager, UseCoinsPaysWhatTheBalanceCoversAndRefusesSilentlyOtherwise) {
    struct Case {
        int price;
        int balance;
        bool raised;
    };
    // The exact price, one coin too much, and a price that leaves 120 - 20 = 100.
    for (const Case c : {Case{120, 0, true}, Case{121, 120, false}, Case{20, 100, true}}) {
        SCOPED_TRACE(c.price);
        MatchScene m({.startingCoins = 120});
        m.AddWave(100, {{1, 1}});
        m.Start();
        // Created after Start, so the list holds only what the purchase announces.
        CoinEvents events;
        const int warnings = m.log.CountLevel(engine::LogLevel::Warning);
        EXPECT_EQ(m.shop->CanBuy(c.price), c.raised);
        m.shop->UseCoins(c.price);
        EXPECT_EQ(m.shop->currentCoins, c.balance);
        EXPECT_EQ(m.coinsText->GetText(), std::to_string(c.balance));
        EXPECT_EQ(events.values,
                  c.raised ? std::vector<std::int32_t>{c.balance} : std::vector<std::int32_t>{});
        EXPECT_EQ(m.log.CountLevel(engine::LogLevel::Warning), warnings);
    }
}

TEST(ShopManager, AKillRewardIsCreditedShownAndAnnounced) {
    MatchScene m({.startingCoins = 10});
    m.AddWave(0, {{1, 1}});
    m.Start();
    // Gives the enemy time to appear before it is hit.
    m.w.Step(3);
    CoinEvents events;
    m.HitAllLethally();
    m.w.Step();
    EXPECT_EQ(m.shop->currentCoins, 15);
    EXPECT_EQ(m.coinsText->GetText(), "15");
    EXPECT_EQ(events.values, (std::vector<std::int32_t>{15}));
}

TEST(ShopManager, TheCoinEventNeverStartsEmpty) {
    // One do-nothing handler is installed once per program run.
    EXPECT_GE(game::ShopManager::OnCoinsChange.Count(), 1u);
    // Raised with no scene alive, so the handlers must cope without a shop.
    game::ShopManager::OnCoinsChange.Raise(5);
}
