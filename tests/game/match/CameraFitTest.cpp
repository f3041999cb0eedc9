// The camera framing the level's map: every corner of the map's bounds projects inside the
// screen (less the margins and the HUD's band) for landscape and portrait shapes, the fit is
// tight on one axis, and a resized screen is reframed in the next frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/match/CameraFit.h"
#include "game/match/LevelMap.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/ui/Ui.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

struct ScreenShape {
    const char* name;
    Vec2 size;
};

const ScreenShape kShapes[] = {
    {"16:9", {1280, 720}},           {"19.5:9 phone", {2340, 1080}},
    {"2400x1080", {2400, 1080}},     {"4:3", {800, 600}},
    {"portrait", {720, 1280}},       {"square", {900, 900}},
    {"tall portrait", {1080, 2400}},
};

/// A camera with the match's lens and a map with bounds, in a world of their own.
class CameraFitTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedScreen = Camera::ScreenSize();
        SceneObject& cameraObject = w.World().CreateObject("Main Camera");
        cameraObject.GetTransform().SetPositionAndRotation({0, 16.9f, -10.4f}, Quat::Euler(58, 0, 0));
        camera = &cameraObject.AddComponent<Camera>();
        camera->fieldOfView = 53;
        fit = &cameraObject.AddComponent<game::CameraFit>();
        fit->margin = 0.03f;
        fit->topInset = 0.06f;
        SceneObject& mapObject = w.World().CreateObject("Map");
        mapObject.GetTransform().SetPosition({1, 0, 2});
        map = &mapObject.AddComponent<game::LevelMap>();
        map->boundsCenter = {0, 1, -1};
        map->boundsSize = {30, 2, 16};
    }
    void TearDown() override { Camera::SetScreenSize(m_savedScreen); }

    /// How far inside the allowed part of the screen each corner lies, in pixels (negative:
    /// outside); the smallest over the corners and the four sides.
    float SmallestClearance(Vec2 screen) const {
        const float left = fit->margin * screen.x, right = screen.x * (1 - fit->margin);
        const float bottom = fit->margin * screen.y, top = screen.y * (1 - fit->margin - fit->topInset);
        float smallest = 1e9f;
        for (const Vec3& corner : map->WorldBoundsCorners()) {
            const Vec3 s = camera->WorldToScreen(corner);
            EXPECT_GT(s.z, camera->nearPlane);
            smallest = std::min({smallest, s.x - left, right - s.x, s.y - bottom, top - s.y});
        }
        return smallest;
    }

    testing_support::TestWorld w;
    Camera* camera = nullptr;
    game::CameraFit* fit = nullptr;
    game::LevelMap* map = nullptr;

private:
    Vec2 m_savedScreen;
};

TEST_F(CameraFitTest, EveryCornerOfTheBoundsIsOnScreenAndOneAxisIsTightForEveryShape) {
    for (const ScreenShape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        Camera::SetScreenSize(shape.size);
        fit->Fit();
        EXPECT_GE(SmallestClearance(shape.size), -0.5f) << "a corner of the map is cut off";
        EXPECT_LE(SmallestClearance(shape.size), 0.5f) << "the map could be shown larger";
        EXPECT_LT(Quat::Angle(camera->GetTransform().Rotation(), Quat::Euler(58, 0, 0)), 0.01f)
            << "the orientation is kept";
    }
}

TEST_F(CameraFitTest, APortraitScreenMovesTheCameraBackAndAWideOneBringsItCloser) {
    auto distanceAt = [&](Vec2 screen) {
        Camera::SetScreenSize(screen);
        fit->Fit();
        return (camera->GetTransform().Position() - Vec3{1, 0, 1}).Length();
    };
    const float landscape = distanceAt({1280, 720});
    EXPECT_GT(distanceAt({720, 1280}), 1.5f * landscape);
    EXPECT_LT(distanceAt({2400, 1080}), landscape);
}

TEST_F(CameraFitTest, APortraitScreenTurnsTheCameraByThePortraitYawAndShowsTheMapLarger) {
    // The map is wider (x) than deep (z): turned, its long side runs down a portrait screen.
    Camera::SetScreenSize({720, 1280});
    fit->Fit();
    const float straight = (camera->GetTransform().Position() - Vec3{1, 1, 1}).Length();
    fit->portraitYaw = -90;
    fit->Fit();
    EXPECT_LT(Quat::Angle(camera->GetTransform().Rotation(), Quat::Euler(58, -90, 0)), 0.01f);
    EXPECT_GE(SmallestClearance({720, 1280}), -0.5f) << "a corner of the map is cut off";
    EXPECT_LE(SmallestClearance({720, 1280}), 0.5f);
    EXPECT_LT((camera->GetTransform().Position() - Vec3{1, 1, 1}).Length(), 0.75f * straight)
        << "the turned camera comes closer";
    // Turned back to landscape: the authored orientation again.
    Camera::SetScreenSize({1280, 720});
    fit->Fit();
    EXPECT_LT(Quat::Angle(camera->GetTransform().Rotation(), Quat::Euler(58, 0, 0)), 0.01f);
    EXPECT_GE(SmallestClearance({1280, 720}), -0.5f);
}

TEST_F(CameraFitTest, TheMapStaysBelowTheHudsTopBarAsTheBarGrows) {
    Camera::SetScreenSize({1280, 720});
    Input::Of(w.engine).SetScreenSize(1280, 720);
    SceneObject& canvasObject = w.World().CreateObject("HUD");
    canvasObject.AddComponent<UiCanvas>().referenceResolution = {1280, 720};
    SceneObject& bar = w.World().CreateObject("Top Bar", &canvasObject.GetTransform());
    UiRect& rect = bar.AddComponent<UiRect>();
    rect.SetAnchors({0, 1}, {1, 1});
    rect.pivot = {0.5f, 1};
    rect.size = {0, 180};  // a quarter of the height, more than topInset's 6 %
    fit->hudTop = &bar;
    fit->Fit();
    // Every corner lies below the bar, less the margin.
    for (const Vec3& corner : map->WorldBoundsCorners())
        EXPECT_LE(camera->WorldToScreen(corner).y, 720 - 180 - 0.03f * 720 + 0.5f);
    bar.SetActive(false);  // a hidden bar leaves only topInset
    fit->Fit();
    EXPECT_GE(SmallestClearance({1280, 720}), -0.5f);
    EXPECT_LE(SmallestClearance({1280, 720}), 0.5f);
}

TEST_F(CameraFitTest, TheFitIsTheSameFromAnyStartingPlace) {
    Camera::SetScreenSize({1280, 720});
    fit->Fit();
    const Vec3 first = camera->GetTransform().Position();
    camera->GetTransform().SetPosition({-40, 3, 25});
    fit->Fit();
    EXPECT_LT((camera->GetTransform().Position() - first).Length(), 1e-3f);
}

TEST_F(CameraFitTest, AResizedScreenIsReframedInTheNextFrame) {
    Camera::SetScreenSize({1280, 720});
    w.Step();  // the start hook fits
    EXPECT_GE(SmallestClearance({1280, 720}), -0.5f);
    const Vec3 landscape = camera->GetTransform().Position();
    w.Step();
    EXPECT_EQ(camera->GetTransform().Position(), landscape) << "no refit while nothing changes";
    Camera::SetScreenSize({720, 1280});
    EXPECT_LT(SmallestClearance({720, 1280}), -0.5f) << "before the frame the portrait screen crops the map";
    w.Step();
    EXPECT_GE(SmallestClearance({720, 1280}), -0.5f);
}

TEST_F(CameraFitTest, WithoutAMapOrWithAnOrthographicCameraNothingMoves) {
    Camera::SetScreenSize({720, 1280});
    const Vec3 authored = camera->GetTransform().Position();
    camera->orthographic = true;
    fit->Fit();
    EXPECT_EQ(camera->GetTransform().Position(), authored);
    camera->orthographic = false;
    map->SetEnabled(false);  // a switched-off map is not framed
    w.Step(2);
    EXPECT_EQ(camera->GetTransform().Position(), authored);
}

}  // namespace
