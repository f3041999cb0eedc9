// Building on slots: the purchase, the crate and the tower's place, inactive time, the landing.
#include <gtest/gtest.h>

#include "platform/tween/Tweens.h"
#include "tests/game/towers/TowerScene.h"

using namespace engine;
using towers_test::TowerScene;

namespace {

// Dereferences without a check, so it may only be used on objects that carry the record.
game::SelectableTower& Record(SceneObject& t) { return *t.GetComponent<game::SelectableTower>(); }

}  // namespace

TEST(TowerBuilding, ExactlyThePriceBuildsAndLeavesNothingOneCoinShortBuildsNothing) {
    struct Case {
        std::int32_t coins;
        bool built;
        std::int32_t left;
    };
    // The price is 100, so the cases sit at the price, one coin under it and well above it: 100
    // leaves 0, 99 stays 99, and 250 leaves 150.
    for (const Case c : {Case{100, true, 0}, Case{99, false, 99}, Case{250, true, 150}}) {
        TowerScene s(c.coins);
        // The panel is opened first so that the checks can tell a purchase, which closes it, from
        // a refusal.
        s.hud->ToggleTowerSelection(true, s.slot.Get());
        s.Build(*s.slot, *s.level1);
        EXPECT_EQ(s.Coins(), c.left) << c.coins;
        EXPECT_EQ(s.slot->isEmpty, !c.built) << c.coins;
        EXPECT_EQ(s.slot->slotCrate.Get() != nullptr, c.built) << c.coins;
        EXPECT_EQ(s.log.Count(LogLevel::Info, "Not enough energy"), c.built ? 0 : 1) << c.coins;
        // A purchase closes the panel; a refusal leaves it open for the same slot.
        EXPECT_EQ(s.panel->Owner().ActiveSelf(), !c.built) << c.coins;
        EXPECT_EQ(s.panel->turretSlot.Get(), c.built ? nullptr : s.slot.Get()) << c.coins;
        EXPECT_EQ(s.DesignEvents(),
                  c.built ? std::vector<std::string>{"BuyTurret_Gun L1"} : std::vector<std::string>{});
    }
}

TEST(TowerBuilding, ASecondPurchaseForTheSameSlotOrWithoutASlotDoesNothing) {
    TowerScene s(1000);
    s.hud->ToggleTowerSelection(true, s.slot.Get());
    s.panel->BuildTurret(s.level1);
    // The purchase cleared the slot, so it is put back by hand. The slot is occupied by now, and
    // that alone has to stop the second purchase.
    s.panel->turretSlot = s.slot.Get();  // a second button press in the same frame
    s.panel->BuildTurret(s.level1);
    s.panel->turretSlot = nullptr;
    s.panel->BuildTurret(s.level1);
    // One price of 100 taken from 1000, although three purchases were asked for.
    EXPECT_EQ(s.Coins(), 900);
    EXPECT_EQ(s.w.Count("Crate-clone"), 1);
    EXPECT_EQ(s.w.Count("Gun L1-clone"), 1);
}

TEST(TowerBuilding, TheTowerStandsAtSlotPlusOffsetRaisedWhateverTheMountPoint) {
    TowerScene s;
    // Changed on the template before building, because the built tower is a clone of it.
    Record(*s.level1).spawnVerticalOffset = 0.4f;
    SceneObject* tower = s.Build(*s.slot, *s.level1);
    ASSERT_NE(tower, nullptr);
    const Vec3 p = tower->GetTransform().Position();
    EXPECT_NEAR(p.x, -3, 1e-5f);
    // The slot is at y 0, the crate offset adds 0.25 and the tower's own offset 0.4, which makes
    // 0.65. The mount point's local position of (0.3, 2, -0.4) shows up in none of the three
    // coordinates.
    EXPECT_NEAR(p.y, 0.25f + 0.4f, 1e-5f);
    EXPECT_NEAR(p.z, 0, 1e-5f);
    SceneObject* crate = s.slot->slotCrate.Get();
    // The tower still hangs under the crate's first child; only its world position is independent
    // of it.
    EXPECT_EQ(tower->GetTransform().Parent(), crate->GetTransform().Children().front());
    EXPECT_EQ(Record(*tower).turretSlot.Get(), s.slot.Get());
    EXPECT_FLOAT_EQ(Record(*tower).InactiveTime(), 1.5f);
}

TEST(TowerBuilding, ThePurchaseSetsOpenOnTheCrateAtOnceAndAgainAFrameLater) {
    TowerScene s;
    s.Build(*s.slot, *s.level1);
    auto* animator = s.slot->slotCrate->GetComponent<AnimationStateMachine>();
    EXPECT_TRUE(animator->GetBool("Open"));
    // The crate's controller has no transition that would use up the trigger, so it is cleared by
    // hand. Otherwise the first setting would still be there and hide whether a second one
    // happens.
    animator->ResetTrigger("Open");
    s.Step();
    EXPECT_TRUE(animator->GetBool("Open")) << "the routine sets it a second time in the next frame";
    animator->ResetTrigger("Open");
    // Three more frames without the trigger show that the routine ends after its second setting.
    s.Step(3);
    EXPECT_FALSE(animator->GetBool("Open"));
}

TEST(TowerBuilding, TapsOpenThePanelOnlyOnAnEmptySlotOutsidePauseAndTheInterface) {
    TowerScene s;
    // The slot's box is 0.3 high and stands on the slot's origin, so this point is the middle of
    // its top face.
    const Vec3 top = s.slot->GetTransform().Position() + Vec3{0, 0.3f, 0};
    s.PressAt(top);
    EXPECT_TRUE(s.panel->Owner().ActiveSelf());
    EXPECT_EQ(s.panel->turretSlot.Get(), s.slot.Get());

    // Closes the panel again, so that the next check can't pass or fail on the state left by the
    // first tap.
    s.hud->ToggleTowerSelection(false, nullptr);
    s.w.Time().SetTimeScale(0);
    s.PressAt(top);
    EXPECT_FALSE(s.panel->Owner().ActiveSelf()) << "paused";
    s.w.Time().SetTimeScale(1);

    s.Build(*s.otherSlot, *s.level1);
    // 0.7 from the centre is inside the slot box's half width of 0.8 but outside the tower's 0.5,
    // so the press is aimed at the occupied slot and not at the tower on it.
    s.PressAt(s.otherSlot->GetTransform().Position() + Vec3{0.7f, 0.3f, 0.7f});
    EXPECT_FALSE(s.panel->Owner().ActiveSelf()) << "occupied slot";
}

TEST(TowerBuilding, APressOutsideTheInterfaceClosesThePanelAPressOnItDoesNot) {
    TowerScene s;
    s.hud->ToggleTowerSelection(true, s.slot.Get());
    // The interface block covers 200 by 200 pixels from the bottom-left corner, so this point is
    // on it and (900, 600) is not.
    s.Script().SetMousePosition({100, 100}).PressMouse();  // on the interface block
    s.Step();
    s.Script().ReleaseMouse();
    s.Step();
    EXPECT_TRUE(s.panel->Owner().ActiveSelf());
    EXPECT_EQ(s.panel->turretSlot.Get(), s.slot.Get());
    s.Script().SetMousePosition({900, 600}).PressMouse();  // on the ground
    s.Step();
    EXPECT_FALSE(s.panel->Owner().ActiveSelf());
    EXPECT_EQ(s.panel->turretSlot.Get(), nullptr);
}

TEST(TowerBuilding, ABuiltTowerStaysOffForItsInactiveTimeOnScaledTime) {
    struct Case {
        const char* what;
        float delay;
        float timeScale;
        int framesOff;  // frames of 0.25 s in which the turret is off
    };
    // The frame counts are the delay divided by the scaled frame: 1.5 / 0.25 = 6 at normal speed,
    // and 1.5 / 0.75 = 2 at triple speed.
    const Case cases[] = {
        {"1.5 s at normal speed", 1.5f, 1, 6},
        {"1.5 s at time-forward", 1.5f, 3, 2},
        {"no inactive time", 0, 1, 0},
    };
    for (const Case& c : cases) {
        TowerScene s;
        Record(*s.level1).spawnInactiveDelay = c.delay;
        s.w.Time().SetTimeScale(c.timeScale);
        SceneObject* tower = s.Build(*s.slot, *s.level1);
        auto* turret = tower->GetComponent<game::AttackTurret>();
        int off = 0;
        bool everOffAfterOn = false;
        for (int frame = 0; frame < 12; ++frame) {
            s.Step();
            if (!turret->IsEnabled()) {
                // As long as the turret has been off from the first frame on, the count of off
                // frames equals the frame index. Off in frames 0 and 1, on in 2 and off in 3 gives
                // 2 < 3, which marks a turret that went off again.
                everOffAfterOn = everOffAfterOn || off < frame;
                ++off;
            }
        }
        EXPECT_EQ(off, c.framesOff) << c.what;
        EXPECT_FALSE(everOffAfterOn) << c.what << ": the turret comes back once, from the next frame";
    }
}

TEST(TowerBuilding, PauseFreezesTheInactiveCountdown) {
    TowerScene s;
    SceneObject* tower = s.Build(*s.slot, *s.level1);
    s.Step(2);
    // Two frames have used 0.5 s of the 1.5 s, so the countdown is under way when time stops.
    const float left = Record(*tower).InactiveTime();
    s.w.Time().SetTimeScale(0);
    // At normal speed 20 frames would be 5 s, far more than the countdown has left.
    s.Step(20);
    EXPECT_FLOAT_EQ(Record(*tower).InactiveTime(), left);
    EXPECT_FALSE(tower->GetComponent<game::AttackTurret>()->IsEnabled());
}

TEST(TowerBuilding, AnInactiveTowerDoesNotShootAndShootsOnceActive) {
    TowerScene s;
    s.w.Enemy("Target", {-3, 0.5f, 2});
    SceneObject* tower = s.Build(*s.slot, *s.level1);
    // Set on the built tower, not on the template. With 10 s between shots, the bullet count below
    // can't grow past one in the frames that follow.
    tower->GetComponent<game::AttackTurret>()->reloadTime = 10;  // one shot in the test
    // Six frames of 0.25 s use up exactly the 1.5 s of inactive time.
    s.Step(6);
    EXPECT_EQ(s.w.Count("Bullet-clone"), 0);
    s.Step(2);  // on again in the frame hook after the countdown ran out, firing at the next step
    EXPECT_EQ(s.w.Count("Bullet-clone"), 1);
}

TEST(TowerBuilding, TheLandingShakesTheCameraPlaysTheSoundAndLeavesTheEffectUnlessRunningBackwards) {
    TowerScene s;
    auto clip = AudioClip::Create("land", 8000, 1, std::vector<float>(800, 0.0f));
    SceneObject& dust = s.World().CreateTemplate("Dust");
    auto& listener = *s.crate->GetComponent<game::CrateAnimationEventListener>();
    // The listener's fields and the audio source go onto the template, so they must be set before
    // the purchase clones the crate.
    listener.landSFX = clip.get();
    listener.landVFX = &dust;
    s.crate->AddComponent<AudioSource>();
    // Backwards: the drop played in reverse by a closing crate.
    AnimationClip drop;
    drop.length = 1;
    // The crate's state machine points at this controller, so states added here are available to
    // the clone. Both states play the same clip and differ in the sign of the speed.
    s.crateController.states.push_back({"Drop", &drop, 1});
    s.crateController.states.push_back({"Lift", &drop, -1});
    s.Build(*s.slot, *s.level1);
    s.Step();
    SceneObject& crate = *s.slot->slotCrate.Get();
    auto& animator = *crate.GetComponent<AnimationStateMachine>();
    auto& tweens = s.w.GetEngine().Module<Tweens>();
    auto& landed = *crate.GetComponent<game::CrateAnimationEventListener>();

    animator.Play("Lift");
    // The landing is called directly, so the same call can be made under either state. The
    // backward case comes first, while no shake, effect or sound exists that could blur the zero
    // counts.
    landed.OnCrateLanded();
    EXPECT_EQ(tweens.RunningCount(), 0);
    EXPECT_EQ(s.w.Count("Dust-clone"), 0);
    EXPECT_FALSE(crate.GetComponent<AudioSource>()->IsPlaying());

    animator.Play("Drop");
    landed.OnCrateLanded();
    EXPECT_EQ(tweens.RunningCount(), 2) << "a position and a rotation shake";
    EXPECT_EQ(s.w.Count("Dust-clone"), 1);
    EXPECT_TRUE(crate.GetComponent<AudioSource>()->IsPlaying());
    EXPECT_EQ(crate.GetComponent<AudioSource>()->clip.Get(), clip.get());
    // A second landing completes the running shakes first: still two.
    landed.OnCrateLanded();
    EXPECT_EQ(tweens.RunningCount(), 2);
}
