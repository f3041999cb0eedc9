/*
 * Checks when scene loads take effect and how a background load reports its progress. The fixture
 * lists three scenes and registers a builder for each that makes two recording objects, while
 * sceneLoaded collects the names of finished loads. LoadNow builds the scene inside the call, Load
 * waits for the end of the frame, and LoadAsync switches during a Step once activation is allowed.
 */
#include <gtest/gtest.h>

#include "support/TestWorld.h"

using namespace engine;
using testing_support::RecordingComponent;
using testing_support::TestWorld;

namespace {
class ScenesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        RecordingComponent::Journal().clear();
        Scenes& s = w.engine.GetScenes();
        // The position in this list is the number that Load takes, so Load(1) means "Menu".
        s.SetBuildList({"Boot", "Menu", "Match"});
        for (const char* name : {"Boot", "Menu", "Match"}) {
            std::string n = name;
            // n is captured by value because the builder runs long after this loop has ended.
            s.Register(n, [n](Engine& e) {
                World& world = e.GetWorld();
                world.CreateObject(n + "-a").AddComponent<RecordingComponent>();
                world.CreateObject(n + "-b").AddComponent<RecordingComponent>();
            });
        }
        s.sceneLoaded.Add([this](const std::string& name) { loaded.push_back(name); });
    }
    TestWorld w;
    std::vector<std::string> loaded;
};
}  // namespace

TEST_F(ScenesFixture, LoadReplacesTheSceneAtTheEndOfTheFrameAfterAllCreationHooks) {
    ASSERT_TRUE(w.engine.GetScenes().LoadNow("Boot"));
    EXPECT_EQ(RecordingComponent::Journal(),
              (std::vector<std::string>{"Boot-a:create", "Boot-a:enable", "Boot-b:create", "Boot-b:enable"}));
    RecordingComponent::Journal().clear();
    SceneObject& kept = w.World().CreateObject("kept");
    w.World().KeepAcrossLoads(kept);
    EXPECT_TRUE(w.engine.GetScenes().Load(1));
    EXPECT_EQ(w.engine.GetScenes().ActiveName(), "Boot");  // not yet
    w.Step();
    EXPECT_EQ(w.engine.GetScenes().ActiveName(), "Menu");
    EXPECT_EQ(w.engine.GetScenes().ActiveBuildIndex(), 1);
    EXPECT_EQ(w.World().Find("Boot-a"), nullptr);
    EXPECT_NE(w.World().Find("Menu-a"), nullptr);
    EXPECT_NE(w.World().Find("kept"), nullptr);
    EXPECT_EQ(loaded, (std::vector<std::string>{"Boot", "Menu"}));
    // Start hooks of the new scene run in the next frame.
    auto& j = RecordingComponent::Journal();
    // j refers to the live journal, so the second count also sees what the next Step adds.
    EXPECT_EQ(std::count(j.begin(), j.end(), "Menu-a:start"), 0);
    w.Step();
    EXPECT_EQ(std::count(j.begin(), j.end(), "Menu-a:start"), 1);
}

TEST_F(ScenesFixture, UnknownScenesAreRefusedAndTheSceneStays) {
    LogCapture capture;
    capture.SetEcho(false);
    w.engine.GetScenes().LoadNow("Boot");
    EXPECT_FALSE(w.engine.GetScenes().Load("Nowhere"));
    // The list has three entries, so 7 is out of range. Each refusal returns false at once and
    // logs one error, two in all.
    EXPECT_FALSE(w.engine.GetScenes().Load(7));
    w.Step();
    EXPECT_EQ(w.engine.GetScenes().ActiveName(), "Boot");
    EXPECT_EQ(capture.CountLevel(LogLevel::Error), 2);
}

TEST_F(ScenesFixture, AsyncLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
    w.engine.GetScenes().LoadNow("Menu");
    SceneLoadHandle op = w.engine.GetScenes().LoadAsync("Match");
    op->SetAllowActivation(false);
    EXPECT_FLOAT_EQ(op->Progress(), 0.0f);
    w.Step(5);
    // However many frames pass, progress stays at 0.9 and the old scene stays active until
    // activation is allowed.
    EXPECT_FLOAT_EQ(op->Progress(), 0.9f);
    EXPECT_FALSE(op->IsDone());
    EXPECT_EQ(w.engine.GetScenes().ActiveName(), "Menu");
    op->SetAllowActivation(true);
    w.Step();
    EXPECT_TRUE(op->IsDone());
    EXPECT_FLOAT_EQ(op->Progress(), 1.0f);
    EXPECT_EQ(w.engine.GetScenes().ActiveName(), "Match");
}
