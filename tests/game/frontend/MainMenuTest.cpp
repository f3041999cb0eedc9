// The menu's analytics start and the level-selection panel's triggers, on the shipped panel
// animation; the frame-rate component.
#include <gtest/gtest.h>

#include <memory>

#include "game/frontend/FPSChanger.h"
#include "game/frontend/MainMenu.h"
#include "platform/anim/Anim.h"
#include "platform/assets/Assets.h"
#include "platform/sdk/Sdk.h"
#include "platform/ui/Ui.h"
#include "support/ShippedAssets.h"
#include "support/TestWorld.h"

namespace {

// Drives the main menu, its level-selection panel and the frame-rate component through a small
// test world. The fixture puts a recorder in place of the analytics service, loads the panel's
// animation controller and hands the panel to the menu. Tests then call the menu's toggle and step
// the world, since start hooks and animation only advance with a step. The frame-rate test needs
// no fixture, but adds a probe component to catch a value that lasts only between the start hook
// and the first frame hook.
class Menu : public ::testing::Test {
protected:
    Menu() {
        log.SetEcho(false);
        // The root has to be set before the controller is loaded below, because its path is
        // relative to it.
        w.engine.Module<engine::AssetStore>().SetRoot(testing_support::kShippedAssets);
        panel = &w.World().CreateObject("Panel");
        panel->AddComponent<engine::UiRect>();
        group = &panel->AddComponent<engine::UiCanvasGroup>();
        animator = &panel->AddComponent<engine::AnimationStateMachine>();
        animator->controller =
            engine::AssetStore::Get().Load<engine::AnimationController>("anim/level_panel.json");
        menu = &w.World().CreateObject("Menu").AddComponent<game::MainMenu>();
        menu->levelSelectionPanel = panel;
    }

    // Members are built in this order and destroyed in reverse: the recorder is in place before
    // the world exists and stays until the world is gone.
    std::shared_ptr<engine::RecordingAnalytics> analytics = std::make_shared<engine::RecordingAnalytics>();
    engine::sdk::ScopedAnalytics scoped{analytics};
    testing_support::TestWorld w;
    engine::LogCapture log;
    engine::SceneObject* panel = nullptr;
    engine::UiCanvasGroup* group = nullptr;
    engine::AnimationStateMachine* animator = nullptr;
    game::MainMenu* menu = nullptr;
};

}  // namespace

TEST_F(Menu, EveryVisitStartsTheAnalyticsSdk) {
    // Adding the component starts nothing by itself; the start hook waits for the first step.
    EXPECT_FALSE(analytics->IsInitialized());
    w.Step();
    EXPECT_TRUE(analytics->IsInitialized());
    // A second visit: a new menu component asks again; the SDK ignores the repeat.
    w.World().CreateObject("Menu again").AddComponent<game::MainMenu>();
    w.Step();
    int initialisations = 0;
    // rfind with position 0 matches only at the start of the string, so each call beginning with
    // "Initialize" adds 1. Both visits are recorded, hence 2.
    for (const std::string& call : analytics->Calls()) initialisations += call.rfind("Initialize", 0) == 0;
    EXPECT_EQ(initialisations, 2);
}

TEST_F(Menu, ThePanelOpensOnOpenAndClosesOnClose) {
    ASSERT_NE(animator->controller.Get(), nullptr) << "anim/level_panel.json did not load";
    w.Step();
    EXPECT_TRUE(animator->IsInState("Closed"));
    EXPECT_FALSE(group->interactable);
    // A closed panel must let the pointer through, or it would catch clicks meant for the menu
    // behind it.
    EXPECT_FALSE(group->blocksPointer);

    menu->GUI_ToggleLevelSelection(true);
    EXPECT_TRUE(animator->GetBool("Open"));
    // Thirty steps give the opening animation time to finish; alpha and the interactable flag are
    // checked at its end.
    w.Step(30);
    EXPECT_TRUE(animator->IsInState("Opened"));
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    EXPECT_TRUE(group->interactable);

    menu->GUI_ToggleLevelSelection(false);
    EXPECT_TRUE(animator->GetBool("Close"));
    w.Step(30);
    EXPECT_TRUE(animator->IsInState("Closed"));
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    EXPECT_FALSE(group->interactable);
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error) + log.CountLevel(engine::LogLevel::Warning), 0);
}

namespace {

/// Starts after the FPSChanger made before it, and reads what its start hook asked for.
class FrameRateProbe : public engine::Component {
    ENGINE_COMPONENT(FrameRateProbe, engine::Component)
public:
    // Stays -1 if the hook never runs, which cannot be mistaken for a real rate.
    int atStart = -1;
    void OnStart() override { atStart = Owner().GetWorld().GetEngine().GetTime().TargetFrameRate(); }
};
ENGINE_DEFINE_TYPE(FrameRateProbe)

}  // namespace

TEST(FrameRate, TheStartHookAsksSixtyWithoutSyncThenEveryFrameAsksTheTarget) {
    testing_support::TestWorld w;
    engine::Time& time = w.Time();
    // Starts from 1 so that the 0 read later proves the component switched sync off.
    time.SetVSyncCount(1);
    engine::SceneObject& o = w.World().CreateObject("Frame rate");
    o.AddComponent<game::FPSChanger>().targetFPS = 30;
    auto& probe = o.AddComponent<FrameRateProbe>();
    w.Step();
    EXPECT_EQ(probe.atStart, 60);
    EXPECT_EQ(time.VSyncCount(), 0);
    EXPECT_EQ(time.TargetFrameRate(), 30) << "the first frame hook already asks for the target";
    // 45 is neither the start value 60 nor the target 30, so reading 30 after the step shows a
    // fresh request.
    time.SetTargetFrameRate(45);
    w.Step();
    EXPECT_EQ(time.TargetFrameRate(), 30) << "asked again in every frame";
}
