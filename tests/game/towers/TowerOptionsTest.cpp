// The options panel: values and number formats, the upgrade button, paying and selling.
#include <gtest/gtest.h>

#include "tests/game/towers/TowerScene.h"

using namespace engine;
using game::TowerSelectionOptions;
using towers_test::TowerScene;

namespace {

// Builds level 1 on the first slot and waits out its inactive time before selecting it. The slot
// must be empty and the shop must hold at least 100 coins, or there is no such tower to return.
// The reference is good only until the tower is upgraded or removed.
game::SelectableTower& Selected(TowerScene& s) {
    s.Build(*s.slot, *s.level1);
    s.WaitActive(*s.slot);
    game::SelectableTower& t = *s.TowerOn(*s.slot);
    t.Select();
    return t;
}

// Reads the label's own switch, so a closed panel above it makes no difference to the result.
bool Shown(const Ref<UiText>& label) { return label->Owner().ActiveSelf(); }

std::vector<bool> Marks(const std::vector<Ref<SceneObject>>& marks) {
    std::vector<bool> out;
    for (const auto& m : marks) out.push_back(m->ActiveSelf());
    return out;
}

}  // namespace

TEST(TowerOptions, NumbersAreWrittenInTheShortestFormDifferencesRoundedAndSignedOnce) {
    struct Case {
        float next, current;
        const char* text;
    };
    // The expected texts follow the float values, not the decimals as typed. 1.005f lies just
    // under 1.005, so the difference is below 0.005 and gives 0. 1.125 and 1.375 are exact, so
    // their differences are true halves and go to the even digit: 0.125 to 0.12 and 0.375 to 0.38.
    const Case cases[] = {
        {15, 10, "5"},       {0.8f, 1, "-0.2"},    {6.5f, 6, "0.5"}, {7, 10, "-3"},
        {1.005f, 1, "0"},    {1.015f, 1, "0.01"},  {2, 2, "0"},      {1.125f, 1, "0.12"},  // half to even
        {1.375f, 1, "0.38"}, {0.3333f, 0, "0.33"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TowerSelectionOptions::Difference(c.next, c.current), c.text) << c.text;
    EXPECT_EQ(TowerSelectionOptions::General(1.5f), "1.5");
    EXPECT_EQ(TowerSelectionOptions::General(6.0f), "6");
    EXPECT_EQ(TowerSelectionOptions::General(0.2f), "0.2");
    EXPECT_EQ(TowerSelectionOptions::General(12.75f), "12.75");
}

TEST(TowerOptions, ThePanelShowsTheTowerAndWhatTheNextLevelAdds) {
    TowerScene s;
    Selected(s);
    EXPECT_EQ(s.name->GetText(), "Gun L1");
    EXPECT_EQ(s.sell->GetText(), "40");
    EXPECT_EQ(s.upgrade->GetText(), "50");
    EXPECT_EQ(s.damage->GetText(), "10");
    EXPECT_EQ(s.reload->GetText(), "1s");
    EXPECT_EQ(s.range->GetText(), "6m");
    // The added values are next minus current: 15 - 10, 0.8 - 1 and 6.5 - 6. The plus sign is put
    // before the gains here, while the minus comes from the number itself.
    EXPECT_EQ(s.nextDamage->GetText(), "+5");
    EXPECT_EQ(s.nextReload->GetText(), "-0.2s");
    EXPECT_EQ(s.nextRange->GetText(), "+0.5m");
    EXPECT_EQ(Marks(s.marks), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(Marks(s.nextMarks), (std::vector<bool>{true, false, false}));

    // Level 2 -> 3: a longer reload and a shorter range keep their own sign.
    s.options->GUI_UpgradeTower();
    // An upgrade puts a new tower on the slot, so the test has to wait for it, look it up again
    // and select it before reading the panel.
    s.WaitActive(*s.slot);
    s.TowerOn(*s.slot)->Select();
    EXPECT_EQ(s.reload->GetText(), "0.8s");
    EXPECT_EQ(s.range->GetText(), "6.5m");
    EXPECT_EQ(s.nextDamage->GetText(), "+3");
    // 1.5 - 0.8 = 0.7 is written without a plus, unlike the damage above, because a longer reload
    // is no gain.
    EXPECT_EQ(s.nextReload->GetText(), "0.7s");
    EXPECT_EQ(s.nextRange->GetText(), "-0.5m");
    EXPECT_EQ(Marks(s.marks), (std::vector<bool>{false, true, false}));

    // The last level: current values, no next values and no upgrade button.
    s.options->GUI_UpgradeTower();
    s.WaitActive(*s.slot);
    s.TowerOn(*s.slot)->Select();
    EXPECT_EQ(s.reload->GetText(), "1.5s");
    EXPECT_EQ(s.range->GetText(), "6m");
    EXPECT_FALSE(Shown(s.nextDamage) || Shown(s.nextReload) || Shown(s.nextRange));
    EXPECT_EQ(Marks(s.nextMarks), (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(s.upgradeButton->ActiveSelf());
}

TEST(TowerOptions, TheUpgradeButtonGreysWithTheBalanceAndWorksAtExactlyThePrice) {
    // Exactly the price of level 1, so the balance is 0 when the panel opens.
    TowerScene s(100);
    Selected(s);  // the build took every coin
    auto* button = s.upgradeButton->GetComponent<UiButton>();
    ASSERT_TRUE(s.upgradeButton->ActiveSelf());
    EXPECT_FALSE(button->IsInteractable());
    EXPECT_EQ(Color32::FromColor(s.buttonText->faceColor), (Color32{255, 255, 255, 50}));
    s.options->GUI_UpgradeTower();
    EXPECT_EQ(s.Coins(), 0);
    EXPECT_EQ(s.w.Count("Gun L2-clone"), 0) << "no upgrade without the coins";

    // 49 is one coin short of the upgrade price of 50. The tower is not selected again, so the
    // button has to follow the balance by itself.
    s.shop->AddCoins(49);
    EXPECT_FALSE(button->IsInteractable());
    s.shop->AddCoins(1);  // exactly the upgrade price
    EXPECT_TRUE(button->IsInteractable());
    EXPECT_EQ(Color32::FromColor(s.buttonText->faceColor), (Color32{255, 255, 255, 255}));
    s.options->GUI_UpgradeTower();
    EXPECT_EQ(s.Coins(), 0);
    EXPECT_EQ(s.w.Count("Gun L2-clone"), 1);
}

TEST(TowerOptions, ATowerWithoutANextLevelThenOneWithShowsTheButtonForTheSecond) {
    TowerScene s;
    // The tower of the last level is built first and shown first, so the button is already hidden
    // when the panel turns to a tower that can be upgraded.
    s.Build(*s.otherSlot, *s.level3);
    s.Build(*s.slot, *s.level1);
    s.WaitActive(*s.slot);
    s.TowerOn(*s.otherSlot)->Select();
    s.options->UpdateTurretOptionsInfo();
    EXPECT_FALSE(s.upgradeButton->ActiveSelf());
    s.TowerOn(*s.slot)->Select();
    s.options->UpdateTurretOptionsInfo();
    EXPECT_TRUE(s.upgradeButton->ActiveSelf());
}

TEST(TowerOptions, NoCoinsAreTakenForAnUpgradeThatWouldNotActNorPaidForADeadOrSoldTower) {
    TowerScene s(1000);
    game::SelectableTower& tower = Selected(s);
    // A next level without a turret counts as none; hasUpgrade off blocks it as well.
    SceneObject& bare = s.World().CreateTemplate("Bare");
    // Carries a record but no turret, which is the part the panel looks for in a next level.
    bare.AddComponent<game::SelectableTower>();
    tower.nextUpgadePrefab = &bare;
    s.options->UpdateTurretOptionsInfo();
    EXPECT_FALSE(s.upgradeButton->ActiveSelf());
    s.options->GUI_UpgradeTower();
    // The link is good again and only the flag is off, so each of the two conditions is tested
    // alone.
    tower.nextUpgadePrefab = s.level2;
    tower.hasUpgrade = false;
    s.options->GUI_UpgradeTower();
    EXPECT_EQ(s.Coins(), 900);
    EXPECT_EQ(s.w.Count("Bare-clone") + s.w.Count("Gun L2-clone"), 0);

    s.options->GUI_SellTower();
    // 900 after the build plus the sale price of 40 for level 1.
    EXPECT_EQ(s.Coins(), 940);
    // The sold tower is still in the scene at this point, so it must be its sold state that
    // refuses the second payment.
    s.options->GUI_SellTower();  // sold already
    EXPECT_EQ(s.Coins(), 940);
    // Twelve frames are 3 s, longer than the 2 s after which a sold tower is removed.
    s.Step(12);  // the tower is gone
    s.options->GUI_SellTower();
    EXPECT_EQ(s.Coins(), 940);
}

TEST(TowerOptions, UpgradeTwiceAndSellMovesTheCoinsAsThePricesSay) {
    TowerScene s(1000);
    Selected(s);
    s.options->GUI_UpgradeTower();  // 50
    s.WaitActive(*s.slot);
    s.TowerOn(*s.slot)->Select();
    s.options->GUI_UpgradeTower();  // 100
    s.WaitActive(*s.slot);
    s.TowerOn(*s.slot)->Select();
    EXPECT_EQ(s.Coins(), 1000 - 100 - 50 - 100);
    s.options->GUI_SellTower();  // level 3 sells for 120
    EXPECT_EQ(s.Coins(), 870);
    // Purchases and upgrades are recorded under the name in the tower's record, a sale under the
    // name of the object, which ends in "-clone".
    EXPECT_EQ(s.DesignEvents(),
              (std::vector<std::string>{"BuyTurret_Gun L1", "UpgradeTurret_Gun L2", "UpgradeTurret_Gun L3",
                                        "SellTurret_Gun L3-clone"}));
}
