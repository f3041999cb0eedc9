// The main camera is found without walking the scene, with the answer a walk would give.
#include <gtest/gtest.h>

#include "platform/render/Camera.h"
#include "support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

TEST(MainCamera, FollowsSceneOrderNotTheOrderCamerasWereSwitchedOn) {
    TestWorld w;
    SceneObject& first = w.World().CreateObject("first");
    SceneObject& second = w.World().CreateObject("second");
    SceneObject& nested = w.World().CreateObject("nested", &first.GetTransform());
    Camera& late = second.AddComponent<Camera>();
    Camera& early = nested.AddComponent<Camera>();  // switched on later, but earlier in the scene
    EXPECT_EQ(Camera::Main(), &early);

    late.isMain = true;
    EXPECT_EQ(Camera::Main(), &late);
    Camera& alsoMain = first.AddComponent<Camera>();
    alsoMain.isMain = true;
    EXPECT_EQ(Camera::Main(), &alsoMain) << "the first marked camera in scene order";

    first.SetActive(false);  // takes its child along
    EXPECT_EQ(Camera::Main(), &late);
    w.World().Destroy(second);
    w.Step();
    EXPECT_EQ(Camera::Main(), nullptr);
}

TEST(MainCamera, EachEngineSeesOnlyItsOwnCameras) {
    TestWorld a;
    Camera& ca = a.World().CreateObject("a").AddComponent<Camera>();
    {
        TestWorld b;
        Camera& cb = b.World().CreateObject("b").AddComponent<Camera>();
        EXPECT_EQ(Camera::Main(b.World()), &cb);
        EXPECT_EQ(Camera::Main(a.World()), &ca);
    }
    EXPECT_EQ(Camera::Main(a.World()), &ca);
}

}  // namespace
