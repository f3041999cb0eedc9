/*
 * Checks how a camera maps between world and screen, which planes bound its view, how the main
 * camera is chosen and what a clone keeps. The fixture gives each test its own TestWorld, and
 * MakeCamera adds posed cameras to it. The screen size is static in Camera, so it is set again
 * before each test. Screen points are pixels from the bottom left, with z as the distance ahead of
 * the camera along its forward axis. Conversions are compared with hand-worked values, with each
 * other and with the planes of ViewFrustum.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/Camera.h"
#include "support/TestWorld.h"
#include "support/VectorExpect.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

class CameraTest : public ::testing::Test {
protected:
    // The size is shared by all cameras and outlives a test: the aspect test leaves 1080 × 1920
    // behind. The expected pixels below rely on 1280 × 720, with its centre at (640, 360) and an
    // aspect of 16/9.
    void SetUp() override { Camera::SetScreenSize({1280, 720}); }

    Camera& MakeCamera(Vec3 position, Vec3 euler, bool orthographic = false) {
        SceneObject& o = w.World().CreateObject("camera");
        o.GetTransform().SetPositionAndRotation(position, Quat::Euler(euler));
        Camera& c = o.AddComponent<Camera>();
        c.orthographic = orthographic;
        return c;
    }

    TestWorld w;
};

TEST_F(CameraTest, TheCentreOfTheScreenLiesOnTheForwardAxis) {
    for (bool orthographic : {false, true}) {
        Camera& cam = MakeCamera({3, 4, -5}, {20, 30, 0}, orthographic);
        const Vec3 forward = cam.GetTransform().Forward();
        EXPECT_VEC3_NEAR(cam.ScreenToWorld({640, 360, 10}), (Vec3{3, 4, -5} + forward * 10), 1e-3f);
        EXPECT_VEC3_NEAR(cam.WorldToScreen(Vec3{3, 4, -5} + forward * 7), (engine::Vec3{640, 360, 7}), 1e-3f);
        Ray ray = cam.ScreenPointRay({640, 360});
        EXPECT_VEC3_NEAR(ray.direction, forward, 1e-5f);
        // The ray starts on the near plane, not at the camera's position.
        EXPECT_VEC3_NEAR(ray.origin, (Vec3{3, 4, -5} + forward * cam.nearPlane), 1e-3f);
    }
}

TEST_F(CameraTest, PerspectiveProjectionMatchesTheFieldOfView) {
    Camera& cam = MakeCamera({0, 0, 0}, {0, 0, 0});
    cam.fieldOfView = 90;  // at distance d the view is 2d high and 2d * 16/9 wide
    // Half the view is 2 high and 2 · 16/9 ≈ 3.56 wide here, so x = 640 + 640 / 3.56 = 820 and y =
    // 360 + 360 / 2 = 540.
    EXPECT_VEC3_NEAR(cam.WorldToScreen({1, 1, 2}), (engine::Vec3{820, 540, 2}), 1e-3f);
    EXPECT_VEC3_NEAR(cam.WorldToScreen({-2 * 16.0f / 9, -2, 2}), (engine::Vec3{0, 0, 2}), 1e-3f);
    EXPECT_VEC3_NEAR(cam.ScreenToWorld({1280, 720, 4}), (engine::Vec3{4 * 16.0f / 9, 4, 4}), 1e-3f);
    // x right, y up: a camera turned to face -z sees world +x on the left.
    Camera& back = MakeCamera({0, 0, 0}, {0, 180, 0});
    back.fieldOfView = 90;
    EXPECT_LT(back.WorldToScreen({1, 0, -2}).x, 640);
}

TEST_F(CameraTest, OrthographicProjectionMatchesTheSize) {
    Camera& cam = MakeCamera({0, 0, -10}, {0, 0, 0}, true);
    cam.orthographicSize = 5;
    // The size is half the view's height, so the top right corner is 5 up and 5 · 16/9 across.
    // Depth is 0 − (−10) = 10 and has no effect on x or y.
    EXPECT_VEC3_NEAR(cam.WorldToScreen({5 * 16.0f / 9, 5, 0}), (engine::Vec3{1280, 720, 10}), 1e-3f);
    EXPECT_VEC3_NEAR(cam.WorldToScreen({0, -2.5f, 30}), (engine::Vec3{640, 180, 40}), 1e-3f);
    Ray ray = cam.ScreenPointRay({0, 0});
    EXPECT_VEC3_NEAR(ray.direction, (engine::Vec3{0, 0, 1}), 1e-6f);
    EXPECT_VEC3_NEAR(ray.origin, (engine::Vec3{-5 * 16.0f / 9, -5, -10 + cam.nearPlane}), 1e-3f);
}

TEST_F(CameraTest, ScreenAndWorldPointsConvertBothWays) {
    Camera& persp = MakeCamera({1, 2, 3}, {-15, 200, 5});
    Camera& ortho = MakeCamera({1, 2, 3}, {35, -60, 0}, true);
    for (Camera* cam : {&persp, &ortho}) {
        // The last point lies outside the screen: conversions extend past the edges without
        // clamping.
        for (Vec3 screen : {Vec3{0, 0, 1}, Vec3{100, 650, 25}, Vec3{1280, 720, 0.5f}, Vec3{-50, 900, 300}}) {
            Vec3 world = cam->ScreenToWorld(screen);
            EXPECT_VEC3_NEAR(cam->WorldToScreen(world), screen, 2e-2f);
        }
        // The ray through a screen point passes through its world points at any depth.
        Ray ray = cam->ScreenPointRay({200, 100});
        Vec3 deep = cam->ScreenToWorld({200, 100, 50});
        // With a unit direction, the dot product is the distance along the ray to the point
        // nearest deep, so along equals deep just when deep is on the ray.
        Vec3 along = ray.PointAt(Vec3::Dot(deep - ray.origin, ray.direction));
        EXPECT_VEC3_NEAR(along, deep, 1e-2f);
    }
}

TEST_F(CameraTest, APointBehindTheCameraFailsEveryNearPlaneTest) {
    for (bool orthographic : {false, true}) {
        Camera& cam = MakeCamera({0, 1, 0}, {0, 45, 0}, orthographic);
        const Vec3 behind = cam.GetTransform().Position() - cam.GetTransform().Forward() * 2;
        Frustum f = cam.ViewFrustum();
        EXPECT_LT(f[FrustumPlane::Near].SignedDistance(behind), 0);
        EXPECT_FALSE(f.Contains(behind));
        EXPECT_LT(cam.WorldToScreen(behind).z, 0);
        // Also just behind the near plane, in front of the camera.
        const Vec3 inside =
            cam.GetTransform().Position() + cam.GetTransform().Forward() * (cam.nearPlane * 0.5f);
        EXPECT_LT(f[FrustumPlane::Near].SignedDistance(inside), 0);
        EXPECT_FALSE(f.Contains(inside));
    }
}

TEST_F(CameraTest, TheFrustumHoldsWhatIsOnScreenBetweenTheClipPlanes) {
    for (bool orthographic : {false, true}) {
        Camera& cam = MakeCamera({2, 0, 0}, {10, -30, 0}, orthographic);
        cam.farPlane = 100;
        Frustum f = cam.ViewFrustum();
        // Unit normals make SignedDistance a length in world units.
        for (const Plane& p : f.planes) EXPECT_NEAR(p.normal.Length(), 1, 1e-5f);
        EXPECT_TRUE(f.Contains(cam.ScreenToWorld({640, 360, 50})));
        EXPECT_TRUE(f.Contains(cam.ScreenToWorld({5, 5, 20})));
        EXPECT_TRUE(f.Contains(cam.ScreenToWorld({1275, 715, 99})));
        // Just off each edge of the screen, and beyond the far plane.
        for (Vec3 s : {Vec3{-5, 360, 20}, Vec3{1285, 360, 20}, Vec3{640, -5, 20}, Vec3{640, 725, 20},
                       Vec3{640, 360, 101}}) {
            EXPECT_FALSE(f.Contains(cam.ScreenToWorld(s))) << s.x << "," << s.y << "," << s.z;
        }
        // Contains can't tell which plane rejected a point, so these two tie the plane names to
        // the screen's sides.
        EXPECT_LT(f[FrustumPlane::Left].SignedDistance(cam.ScreenToWorld({-5, 360, 20})), 0);
        EXPECT_LT(f[FrustumPlane::Top].SignedDistance(cam.ScreenToWorld({640, 725, 20})), 0);
    }
}

TEST_F(CameraTest, TheMainCameraIsTheFirstActiveOneMarkedMainElseTheFirstActiveOne) {
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera& first = MakeCamera({}, {});
    Camera& second = MakeCamera({}, {});
    EXPECT_EQ(Camera::Main(), &first);
    second.isMain = true;
    EXPECT_EQ(Camera::Main(), &second);
    // An inactive owner takes its camera out of the choice even though isMain is still set; a
    // disabled component does the same below.
    second.Owner().SetActive(false);
    EXPECT_EQ(Camera::Main(), &first);
    first.SetEnabled(false);
    EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(CameraTest, AspectFollowsTheScreenSizeAndIgnoresSizesBelowAPixel) {
    Camera& cam = MakeCamera({}, {});
    EXPECT_NEAR(cam.Aspect(), 16.0f / 9, 1e-6f);
    Camera::SetScreenSize({1080, 1920});
    EXPECT_NEAR(cam.Aspect(), 1080.0f / 1920, 1e-6f);
    Camera::SetScreenSize({0, 100});
    // One bad side rejects the whole size: the height of 100 isn't taken either, and the centre
    // stays at (540, 960).
    EXPECT_EQ(Camera::ScreenSize().x, 1080);
    EXPECT_VEC3_NEAR(cam.WorldToScreen({0, 0, 5}), (engine::Vec3{540, 960, 5}), 1e-3f);
}

TEST_F(CameraTest, ClonesCarryTheRegisteredFields) {
    SceneObject& t = w.World().CreateTemplate("cameraTemplate");
    Camera& c = t.AddComponent<Camera>();
    c.orthographic = true;
    c.fieldOfView = 40;
    c.orthographicSize = 7;
    c.nearPlane = 1;
    c.farPlane = 50;
    c.isMain = true;
    Camera* clone = w.World().Clone(t).GetComponent<Camera>();
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->orthographic);
    EXPECT_EQ(clone->fieldOfView, 40);
    EXPECT_EQ(clone->orthographicSize, 7);
    EXPECT_EQ(clone->nearPlane, 1);
    EXPECT_EQ(clone->farPlane, 50);
    EXPECT_TRUE(clone->isMain);
    // The template is marked main as well, yet isn't a candidate; its clone in the world is.
    EXPECT_EQ(Camera::Main(), clone);
}

}  // namespace
