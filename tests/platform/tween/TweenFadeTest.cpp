#include <gtest/gtest.h>

#include "platform/tween/Tween.h"
#include "support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

// Stands in for the interface's canvas group: any component with a float field "alpha".
class FakeGroup : public Component {
    ENGINE_COMPONENT(FakeGroup, Component)
public:
    float alpha = 1;
    static void Describe(TypeBuilder<FakeGroup>& t) { t.Field("alpha", &FakeGroup::alpha); }
};
ENGINE_DEFINE_TYPE(FakeGroup)

// The field is declared on a base type that is not the first base.
class Padding {
public:
    virtual ~Padding() = default;
    double pad[3] = {1, 2, 3};
};
class DerivedGroup : public FakeGroup, public Padding {
    ENGINE_COMPONENT(DerivedGroup, FakeGroup)
public:
    float other = 0;
    static void Describe(TypeBuilder<DerivedGroup>& t) { t.Field("other", &DerivedGroup::other); }
};
ENGINE_DEFINE_TYPE(DerivedGroup)

class TweenFade : public ::testing::Test {
protected:
    TestWorld w{0.1f};
};

}  // namespace

TEST_F(TweenFade, FadeTweensTheAlphaFieldFromWhereItIs) {
    FakeGroup& g = w.World().CreateObject("panel").AddComponent<FakeGroup>();
    g.alpha = 0.2f;
    tween::Fade(g, 1, 1).SetEase(Ease::Linear);
    w.Step(5);
    EXPECT_NEAR(g.alpha, 0.6f, 1e-5f);
    w.Step(5);
    EXPECT_EQ(g.alpha, 1.0f);
}

TEST_F(TweenFade, FadeFindsAnAlphaDeclaredOnABaseType) {
    DerivedGroup& g = w.World().CreateObject("panel").AddComponent<DerivedGroup>();
    g.alpha = 1;
    tween::Fade(g, 0, 1).SetEase(Ease::Linear);
    w.Step(5);
    EXPECT_NEAR(g.alpha, 0.5f, 1e-5f);
    EXPECT_EQ(g.other, 0.0f);
    EXPECT_EQ(g.pad[0], 1.0);
}

TEST_F(TweenFade, FadeOfADestroyedGroupStopsWithoutTouchingIt) {
    SceneObject& o = w.World().CreateObject("panel");
    FakeGroup& g = o.AddComponent<FakeGroup>();
    Tween t = tween::Fade(g, 0, 1);
    w.Step();
    w.World().Destroy(o);
    w.Step(3);  // freed memory would be written here under the sanitizer if it went on
    EXPECT_FALSE(t.IsRunning());
}

TEST_F(TweenFade, FadeOfAComponentWithoutAlphaWarnsOnce) {
    SceneObject& o = w.World().CreateObject("plain");
    LogCapture log;
    log.SetEcho(false);
    // A scene object has no registered fields at all.
    Tween t = tween::Fade(o, 0, 1);
    EXPECT_FALSE(t.IsRunning());
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("'alpha'"));
}
