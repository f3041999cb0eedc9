// Selection by pointer, the range indicator, upgrade and sale.
#include <gtest/gtest.h>

#include "game/match/GameController.h"
#include "tests/game/towers/TowerScene.h"

using namespace engine;
using towers_test::TowerScene;

namespace {

// The point lies half a unit above the tower's origin and is read afresh on each call: a tower at
// (2, 0, 3) gives (2, 0.5, 3).
Vec3 TowerPoint(game::SelectableTower& t) { return t.GetTransform().Position() + Vec3{0, 0.5f, 0}; }

}  // namespace

TEST(TowerSelection, PressingTheSelectedTowerAgainKeepsExactlyOneIndicator) {
    TowerScene s;
    s.Build(*s.slot, *s.level1);
    s.WaitActive(*s.slot);
    game::SelectableTower& tower = *s.TowerOn(*s.slot);
    s.PressAt(TowerPoint(tower));
    EXPECT_EQ(s.Indicators(), 1);
    EXPECT_TRUE(s.options->Owner().ActiveSelf());
    EXPECT_EQ(s.options->targetTower.Get(), &tower);
    // The count has to stay at 1: a press that toggled the selection would give 0, and one that
    // added an indicator without checking for the present one would give 2.
    s.PressAt(TowerPoint(tower));
    EXPECT_EQ(s.Indicators(), 1);
    EXPECT_NE(tower.RangeIndicator(), nullptr);
    EXPECT_TRUE(s.options->Owner().ActiveSelf());
    // A press on the ground deselects.
    s.Script().SetMousePosition({1100, 300}).PressMouse();
    // The press and the release each get a frame of their own, so the game meets them as two
    // separate input states.
    s.Step();
    s.Script().ReleaseMouse();
    s.Step();
    EXPECT_EQ(s.Indicators(), 0);
    EXPECT_FALSE(s.options->Owner().ActiveSelf());
    EXPECT_EQ(s.options->targetTower.Get(), &tower) << "kept after deselection";
}

TEST(TowerSelection, AnInactiveTowerOrAnEndedMatchSelectsNothing) {
    TowerScene s;
    s.Build(*s.slot, *s.level1);
    // A single frame instead of WaitActive leaves the tower built but still inactive, which the
    // assertion below makes sure of before the press.
    s.Step();
    game::SelectableTower& tower = *s.TowerOn(*s.slot);
    ASSERT_TRUE(tower.IsInactive());
    s.PressAt(TowerPoint(tower));
    EXPECT_EQ(s.Indicators(), 0);
    EXPECT_FALSE(s.options->Owner().ActiveSelf());

    s.WaitActive(*s.slot);
    auto& controller = s.World().CreateObject("Game").AddComponent<game::GameController>();
    // Set before the next frame runs and lower than the 5 points of damage that follow, so that
    // one hit ends the match.
    controller.maxHealth = 1;
    s.Step();
    controller.Damage(5);  // the match is lost
    s.Step();
    ASSERT_TRUE(controller.HasMatchEnded());
    // The tower is active by now, so only the ended match can keep this press from selecting it.
    s.PressAt(TowerPoint(tower));
    EXPECT_EQ(s.Indicators(), 0);
    s.hud->ToggleTowerSelection(false, nullptr);
    s.PressAt(s.otherSlot->GetTransform().Position() + Vec3{0, 0.3f, 0});
    EXPECT_FALSE(s.panel->Owner().ActiveSelf()) << "no slot taps after the end";
}

TEST(TowerSelection, TheIndicatorScaleFollowsTheTowersRange) {
    for (float range : {4.0f, 9.5f}) {
        TowerScene s;
        // The range goes into the template before Build, because the tower under test is a clone
        // of it. Each range gets a fresh scene.
        s.level1->GetComponent<game::AttackTurret>()->range = range;
        s.Build(*s.slot, *s.level1);
        s.WaitActive(*s.slot);
        game::SelectableTower& tower = *s.TowerOn(*s.slot);
        tower.Select();
        const Vec3 scale = tower.RangeIndicator()->GetTransform().LocalScale();
        // Width and height are half the range while depth stays 1: a range of 4 gives 2, and 9.5
        // gives 4.75. The scale is local to the tower, which is the indicator's parent.
        EXPECT_FLOAT_EQ(scale.x, range * 0.5f);
        EXPECT_FLOAT_EQ(scale.y, range * 0.5f);
        EXPECT_FLOAT_EQ(scale.z, 1);
        EXPECT_EQ(tower.RangeIndicator()->GetTransform().Parent(), &tower.GetTransform());
    }
}

TEST(TowerSelection, TheIndicatorPulsesBetweenItsAlphaAndThatLessTheDifference) {
    TowerScene s;
    s.Build(*s.slot, *s.level1);
    s.WaitActive(*s.slot);
    s.TowerOn(*s.slot)->Select();
    s.Step();
    auto* sprite = s.TowerOn(*s.slot)->RangeIndicator()->GetComponent<SpriteRenderer>();
    EXPECT_NEAR(sprite->color.a, 0.6f + 0.1f, 1e-5f) << "the first frame raises it by one step";
    // Both start at the far end of the alpha range, so the first sample replaces them.
    float low = 1, high = 0;
    for (int i = 0; i < 40; ++i) {
        s.Step();
        low = std::min(low, sprite->color.a);
        high = std::max(high, sprite->color.a);
    }
    // The pulse may pass its lower bound by one step before it turns. With alpha 0.6, a difference
    // of 0.3 and steps of 0.1, the low must reach 0.3 but stay above 0.2, and the high may not go
    // beyond 0.7.
    EXPECT_GT(low, 0.3f - 0.1f - 1e-5f);
    EXPECT_LT(low, 0.3f + 1e-5f);
    EXPECT_LT(high, 0.6f + 0.1f + 1e-5f);
}

TEST(TowerSelection, AnUpgradeReplacesTheTowerInTheSameCrateUnselectedAndInactive) {
    TowerScene s;
    s.Build(*s.slot, *s.level1);
    s.WaitActive(*s.slot);
    game::SelectableTower& old = *s.TowerOn(*s.slot);
    old.Select();
    // Remembered before the upgrade, so that the new tower's parent can be compared with the first
    // child of the same crate.
    SceneObject* crate = s.slot->slotCrate.Get();
    old.Upgrade();
    old.Upgrade();  // ignored: one new tower only
    // No frame has run since the upgrade, so the slot must refer to the new tower by the time
    // Upgrade returns.
    SceneObject* next = s.slot->slotTurret.Get();
    ASSERT_NE(next, &old.Owner());
    EXPECT_EQ(next->GetName(), "Gun L2-clone");
    EXPECT_EQ(next->GetTransform().Parent(), crate->GetTransform().Children().front());
    auto& upgraded = *next->GetComponent<game::SelectableTower>();
    // The new tower begins its own full inactive time, although the old one had already become
    // active.
    EXPECT_FLOAT_EQ(upgraded.InactiveTime(), 0.5f);
    EXPECT_EQ(upgraded.turretSlot.Get(), s.slot.Get());
    EXPECT_TRUE(next->GetComponent<AnimationStateMachine>()->GetBool("Spawn"));
    EXPECT_FALSE(s.slot->isEmpty);
    EXPECT_FALSE(s.options->Owner().ActiveSelf());
    EXPECT_EQ(s.DesignEvents().back(), "UpgradeTurret_Gun L2");
    // The old tower is gone after this frame, so the references to it must not be used from here
    // on.
    s.Step();
    EXPECT_EQ(s.w.Count("Gun L2-clone"), 1);
    EXPECT_EQ(s.w.Count("Gun L1-clone"), 0);
    EXPECT_EQ(s.Indicators(), 0) << "the new tower is not selected";
}

TEST(TowerSelection, ASaleEmptiesTheSlotAtOnceAndClosesTheOldCrateWhileANewOneIsBuilt) {
    TowerScene s;
    s.Build(*s.slot, *s.level1);
    s.WaitActive(*s.slot);
    game::SelectableTower& sold = *s.TowerOn(*s.slot);
    const std::string soldName = sold.GetName();
    Ref<SceneObject> oldCrate = s.slot->slotCrate;
    // Refs turn null when their object is destroyed, which the end of the test relies on. The
    // plain reference to the sold tower would dangle there.
    Ref<SceneObject> soldTower = &sold.Owner();
    sold.Select();
    sold.Sell();
    sold.Sell();  // ignored
    EXPECT_TRUE(s.slot->isEmpty);
    EXPECT_EQ(s.DesignEvents().back(), "SellTurret_" + soldName);
    // One event comes from before the sale and one from the sale itself; a second Sell that took
    // effect would make three.
    EXPECT_EQ(s.DesignEvents().size(), 2u);
    EXPECT_EQ(sold.RangeIndicator(), nullptr);
    EXPECT_FALSE(s.options->Owner().ActiveSelf());
    s.Step();
    EXPECT_EQ(s.Indicators(), 0);
    EXPECT_TRUE(soldTower->GetComponent<AnimationStateMachine>()->GetBool("Despawn"));

    // Rebuilt within the close delay (1 s): the new, paid-for crate stays.
    s.Build(*s.slot, *s.level1);
    Ref<SceneObject> newCrate = s.slot->slotCrate;
    ASSERT_NE(newCrate.Get(), oldCrate.Get());
    s.Step(4);  // the close delay passes
    EXPECT_TRUE(oldCrate->GetComponent<AnimationStateMachine>()->GetBool("Close"));
    // The delayed close must act on the crate that was sold, not on whatever crate the slot holds
    // when the delay ends.
    EXPECT_FALSE(newCrate->GetComponent<AnimationStateMachine>()->GetBool("Close"));
    s.Step(4);  // the sold tower's destroy delay (2 s) passes
    EXPECT_FALSE(soldTower.Get());
    s.Step(20);  // 5 s after "Close"
    EXPECT_FALSE(oldCrate.Get());
    ASSERT_TRUE(newCrate.Get());
    // Destroying the old crate must leave the slot's references to the new crate and its tower
    // alone.
    EXPECT_EQ(s.slot->slotCrate.Get(), newCrate.Get());
    EXPECT_TRUE(s.slot->slotTurret.Get());
}
