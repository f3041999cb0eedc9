/*
 * Checks named axes, screen size and the mobile flag as game code reads them from the input
 * module. Scripted values reach the module when the world steps, while SetScreenSize on the module
 * itself acts at once.
 */
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

class AxesAndScreen : public ::testing::Test {
protected:
    // The platform override is not a member of the fixture, so it would carry over into later
    // tests if it were not cleared here.
    void TearDown() override { ClearPlatformOverride(); }
    TestWorld w;
    Input& input = Input::Of(w.engine);
    ScriptedInput& script = input.Scripted();
};

}  // namespace

TEST_F(AxesAndScreen, NamedAxesKeepTheirScriptedValueClampedToOne) {
    script.SetAxis("Horizontal", 0.5f).SetAxis("Vertical", -3.0f);
    w.Step(3);
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 0.5f);
    // -3 is cut to -1.
    EXPECT_FLOAT_EQ(input.GetAxis("Vertical"), -1.0f);
    script.SetAxis("Horizontal", 0);
    w.Step();
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 0.0f);
    EXPECT_FLOAT_EQ(input.GetAxis("Vertical"), -1.0f);
}

TEST_F(AxesAndScreen, AnUnknownAxisReadsZeroAndIsReportedOnce) {
    LogCapture log;
    log.SetEcho(false);
    EXPECT_EQ(input.GetAxis("Jump"), 0.0f);
    EXPECT_EQ(input.GetAxis("Jump"), 0.0f);
    // Two reads but one error: the second read of the same name stays silent.
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("Jump"));
}

TEST_F(AxesAndScreen, ScreenSizeDefaultsTo1280By720AndFollowsTheBackend) {
    EXPECT_EQ(input.ScreenSize(), (Vec2{1280, 720}));
    // One zero side is enough for the call to be refused, so the width stays 1280.
    input.SetScreenSize(0, 100);  // ignored
    EXPECT_EQ(input.ScreenWidth(), 1280);
    input.SetScreenSize(800, 600);
    EXPECT_EQ(input.ScreenSize(), (Vec2{800, 600}));
    script.SetScreenSize(1080, 1920);
    w.Step();
    EXPECT_EQ(input.ScreenWidth(), 1080);
    EXPECT_EQ(input.ScreenHeight(), 1920);
}

TEST_F(AxesAndScreen, MobileFollowsThePlatform) {
    OverridePlatform(PlatformKind::Android);
    EXPECT_TRUE(input.IsMobile());
    OverridePlatform(PlatformKind::Desktop);
    EXPECT_FALSE(input.IsMobile());
}
