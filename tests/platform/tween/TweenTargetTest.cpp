/*
 * Tweens are tied to a target, either a scene object or a component, and the tests check what that
 * tie does. Destroying the target ends its tweens without callbacks or log lines, and CompleteAll
 * and KillAll act on the tweens of one target and return how many they reached. ToField finds a
 * registered field by name and makes its component the target. Counters and captured floats show
 * which setters and callbacks ran.
 */
#include <gtest/gtest.h>

#include "platform/tween/Tween.h"
#include "support/TestWorld.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

// Has one registered field that ToField can drive and one that it must refuse.
class Gauge : public Component {
    ENGINE_COMPONENT(Gauge, Component)
public:
    float level = 0;
    int level2 = 0;
    static void Describe(TypeBuilder<Gauge>& t) {
        // Fields are found by the registered name, not the member's: level2 is known as "count",
        // and being an int it cannot be tweened.
        t.Field("level", &Gauge::level).Field("count", &Gauge::level2);
    }
};
ENGINE_DEFINE_TYPE(Gauge)

class TweenTarget : public ::testing::Test {
protected:
    TestWorld w{0.1f};
};

}  // namespace

TEST_F(TweenTarget, TweenOfADestroyedTargetDiesQuietly) {
    SceneObject& o = w.World().CreateObject("gauge");
    Gauge& g = o.AddComponent<Gauge>();
    int setterCalls = 0, completions = 0;
    // The lambdas capture a plain pointer, which does not keep the component alive. Only the
    // tween's tie to its target stops them from being called later.
    Gauge* raw = &g;
    Tween t = tween::To(
                  g, [raw] { return raw->level; },
                  [raw, &setterCalls](float v) {
                      raw->level = v;  // would touch freed memory if it ran after the destruction
                      ++setterCalls;
                  },
                  1, 1)
                  .OnComplete([&] { ++completions; });
    w.Step(2);
    EXPECT_EQ(setterCalls, 2);
    w.World().Destroy(o);
    // Capturing starts after the destruction, so the empty log covers the tween's end and the
    // frames after it.
    LogCapture log;
    log.SetEcho(false);
    w.Step(20);
    EXPECT_EQ(setterCalls, 3) << "still applied in the frame it was destroyed in, then never";
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(t.IsRunning());
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(TweenTarget, CompletingATweenOfADestroyedTargetCallsNothing) {
    SceneObject& o = w.World().CreateObject("gauge");
    int calls = 0;
    Tween t = tween::To(
                  o, nullptr, [&](float) { ++calls; }, 1, 1)
                  .OnComplete([&] { ++calls; });
    w.World().Destroy(o);
    w.Step();  // applied once in the frame of destruction, then the object is gone
    // Taken after the frame of destruction, so that the last regular setter call is not mistaken
    // for one made by Complete.
    int before = calls;
    t.Complete();
    EXPECT_EQ(calls, before);
    EXPECT_FALSE(t.IsRunning());
}

TEST_F(TweenTarget, CompleteAllReachesOnlyTheTweensOfThatTarget) {
    SceneObject& a = w.World().CreateObject("a");
    SceneObject& b = w.World().CreateObject("b");
    std::vector<std::string> order;
    float va = 0, vb = 0;
    tween::To(
        a, nullptr, [&](float v) { va = v; }, 1, 5)
        .OnComplete([&] { order.push_back("a1"); });
    // Both tweens of a write to va. Completed in order of creation they leave 1 and then 2, so the
    // final 2 confirms the order as well.
    tween::To(
        a, nullptr, [&](float v) { va = v; }, 2, 5)
        .OnComplete([&] { order.push_back("a2"); });
    Tween other = tween::To(
        b, nullptr, [&](float v) { vb = v; }, 3, 5);
    w.Step();
    EXPECT_EQ(tween::CompleteAll(a), 2);
    EXPECT_EQ(order, (std::vector<std::string>{"a1", "a2"})) << "in order of creation";
    EXPECT_EQ(va, 2.0f);
    EXPECT_TRUE(other.IsRunning());
    EXPECT_LT(vb, 3.0f);
    // Completed tweens no longer count, so a second call finds none.
    EXPECT_EQ(tween::CompleteAll(a), 0);
}

TEST_F(TweenTarget, CompleteAllWithoutCallbacksAppliesTheEnds) {
    SceneObject& a = w.World().CreateObject("a");
    float v = 0;
    int calls = 0;
    tween::To(
        a, nullptr, [&](float x) { v = x; }, 6, 5)
        .OnComplete([&] { ++calls; });
    // No frame has run, yet the tween is counted and its end value applied; only the callback is
    // left out.
    EXPECT_EQ(tween::CompleteAll(a, false), 1);
    EXPECT_EQ(v, 6.0f);
    EXPECT_EQ(calls, 0);
}

TEST_F(TweenTarget, KillAllOfATargetLeavesItsValues) {
    SceneObject& a = w.World().CreateObject("a");
    float v = 0;
    tween::To(
        a, nullptr, [&](float x) { v = x; }, 6, 1)
        .SetEase(Ease::Linear);
    w.Step(5);
    // Five of ten linear frames bring v to 3, halfway to 6. Killing keeps that value, where
    // completing would have set 6.
    EXPECT_EQ(tween::KillAll(a), 1);
    w.Step(10);
    EXPECT_NEAR(v, 3.0f, 1e-4f);
}

TEST_F(TweenTarget, ToFieldTweensARegisteredFloatField) {
    Gauge& g = w.World().CreateObject("g").AddComponent<Gauge>();
    g.level = 2;
    // The start is the field's current value: from 2 to 4, half the time gives 3.
    tween::ToField(g, "level", 4, 1).SetEase(Ease::Linear);
    w.Step(5);
    EXPECT_NEAR(g.level, 3.0f, 1e-5f);
    EXPECT_EQ(tween::CompleteAll(g), 1) << "the component is the tween's target";
    EXPECT_EQ(g.level, 4.0f);
}

TEST_F(TweenTarget, ToFieldOfAMissingOrNonFloatFieldWarnsAndGivesADeadHandle) {
    Gauge& g = w.World().CreateObject("g").AddComponent<Gauge>();
    LogCapture log;
    log.SetEcho(false);
    EXPECT_FALSE(tween::ToField(g, "nothing", 1, 1).IsRunning());
    // This name is registered, but as an int, so it is refused like an unknown one and brings the
    // second warning.
    EXPECT_FALSE(tween::ToField(g, "count", 1, 1).IsRunning());
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 2);
    EXPECT_TRUE(log.Contains("'nothing'"));
    // A refused call leaves no tween behind in the module.
    EXPECT_EQ(tween::Module().RunningCount(), 0u);
}
