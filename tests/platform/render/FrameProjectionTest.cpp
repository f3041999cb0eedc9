// The GPU's projection must put every point where Camera's conversions say it is on screen,
// or taps and interface placement would disagree with what the player sees.
#include <gtest/gtest.h>

#include "platform/render/Render.h"
#include "support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

// One way of looking at the world. name also becomes the test's suffix, so it must be unique in
// the list and made of letters, digits or underscores.
struct ProjectionCase {
    const char* name;
    bool orthographic;
    Vec3 cameraPosition;
    Vec3 cameraEuler;
    Vec2 screen;
};
// GoogleTest finds this by argument lookup and prints the name in failures in place of the
// struct's raw bytes.
void PrintTo(const ProjectionCase& c, std::ostream* os) { *os << c.name; }

class FrameProjection : public ::testing::TestWithParam<ProjectionCase> {};

TEST_P(FrameProjection, ClipSpaceAgreesWithWorldToScreen) {
    const ProjectionCase& c = GetParam();
    TestWorld w;
    // Must be set before BuildFrame, as the aspect goes into the projection; the same size turns
    // clip coordinates into pixels below.
    Camera::SetScreenSize(c.screen);
    SceneObject& o = w.World().CreateObject("camera");
    o.GetTransform().SetPosition(c.cameraPosition);
    o.GetTransform().SetRotation(Quat::Euler(c.cameraEuler));
    Camera& cam = o.AddComponent<Camera>();
    cam.orthographic = c.orthographic;
    cam.orthographicSize = 4;
    cam.fieldOfView = 55;
    const FrameDrawList& f = Renderer::Of(w.engine).BuildFrame();

    const Vec3 forward = o.GetTransform().Forward(), right = o.GetTransform().Right(),
               up = o.GetTransform().Up();
    // Offsets grow with distance, as a perspective view does. In the orthographic case, with
    // half-height 4, the offset of 8 up at distance 40 is off the screen, and both conversions
    // must still agree there.
    for (float d : {1.0f, 7.5f, 40.0f})
        for (float sx : {-1.0f, 0.0f, 0.7f})
            for (float sy : {-0.4f, 0.0f, 1.0f}) {
                const Vec3 p =
                    c.cameraPosition + forward * d + right * (sx * d * 0.3f) + up * (sy * d * 0.2f);
                const Vec3 expected = cam.WorldToScreen(p);
                const auto clip = f.viewProjection.Transform(p);
                // Dividing by the fourth component gives −1 to 1 across the screen; halving and
                // adding 0.5 gives 0 to 1, so 0 lands on pixel 640 of 1280.
                const float px = (clip[0] / clip[3] * 0.5f + 0.5f) * c.screen.x;
                const float py = (clip[1] / clip[3] * 0.5f + 0.5f) * c.screen.y;
                EXPECT_NEAR(px, expected.x, 0.01f) << "at " << d << ", " << sx << ", " << sy;
                EXPECT_NEAR(py, expected.y, 0.01f) << "at " << d << ", " << sx << ", " << sy;
                const float depth = clip[2] / clip[3];
                EXPECT_GT(depth, -1.0f) << "in front of the near plane";
                EXPECT_LT(depth, 1.0f) << "short of the far plane";
            }
}

INSTANTIATE_TEST_SUITE_P(
    Cameras, FrameProjection,
    ::testing::Values(ProjectionCase{"LevelPerspective", false, {0, 0, 0}, {0, 0, 0}, {1280, 720}},
                      ProjectionCase{"TiltedPerspective", false, {3, 8, -6}, {45, 30, 0}, {1920, 1080}},
                      ProjectionCase{"PortraitPerspective", false, {-2, 1, 4}, {10, -120, 5}, {720, 1280}},
                      ProjectionCase{"Orthographic", true, {1, 10, 1}, {80, 0, 0}, {1280, 720}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameProjectionDepth, NearerPointsGetSmallerDepth) {
    const Mat4 p = Mat4::Perspective(60, 16.0f / 9.0f, 0.3f, 100);
    auto depth = [&](float z) {
        const auto c = p.Transform({0, 0, z});
        return c[2] / c[3];
    };
    // The near plane maps to −1 and the far plane to 1, but depth doesn't grow evenly in between:
    // 5 gives about 0.886 and 6 about 0.906, so most of the range is spent close to the camera.
    EXPECT_NEAR(depth(0.3f), -1, 1e-5f);
    EXPECT_NEAR(depth(100), 1, 1e-4f);
    EXPECT_LT(depth(5), depth(6));
}

}  // namespace
