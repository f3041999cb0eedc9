/*
 * Pins down when component hooks and routines run in relation to World calls and engine steps.
 * RecordingComponent writes entries such as "a:create" to one static journal, which the fixture
 * clears before each test and TakeJournal empties between phases. Creation hooks run inside the
 * call that adds or clones; start, physics and frame hooks run during a Step, and destruction
 * comes at its end. Waiter logs the frame count as its coroutines resume.
 */
#include <gtest/gtest.h>

#include "support/TestWorld.h"

using namespace engine;
using testing_support::RecordingComponent;
using testing_support::TestWorld;

namespace {

// The plain auto makes a copy of the journal. With a reference, the clear below would empty the
// result as well.
std::vector<std::string> TakeJournal() {
    auto j = RecordingComponent::Journal();
    RecordingComponent::Journal().clear();
    return j;
}

// Keeps the entries that end in hook, so ":physics" picks "a:physics". The size test comes first
// because the subtraction would wrap around for an entry shorter than the suffix.
std::vector<std::string> Only(const std::vector<std::string>& j, const std::string& hook) {
    std::vector<std::string> out;
    for (const auto& s : j)
        if (s.size() > hook.size() && s.compare(s.size() - hook.size(), hook.size(), hook) == 0)
            out.push_back(s);
    return out;
}

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { RecordingComponent::Journal().clear(); }
    // A frame of 0.02 s makes one physics step per Step at the default settings, which the
    // expected journals rely on.
    TestWorld w{0.02f};
};

}  // namespace

TEST_F(Lifecycle, AddedComponentIsCreatedAtOnceAndStartsBeforeItsFirstFrame) {
    SceneObject& o = w.World().CreateObject("a");
    o.AddComponent<RecordingComponent>();
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"a:create", "a:enable"}));
    w.Step();
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"a:start", "a:physics", "a:frame"}));
}

TEST_F(Lifecycle, DestroyRunsDisableThenDestroyAtEndOfFrameAndRefsReadEmpty) {
    SceneObject& o = w.World().CreateObject("a");
    auto& c = o.AddComponent<RecordingComponent>();
    Ref<SceneObject> ref(o);
    Ref<RecordingComponent> cref(c);
    w.Step();
    // Discards create, enable, start and the first frame, so the check below sees only what
    // follows Destroy.
    TakeJournal();
    w.World().Destroy(o);
    EXPECT_TRUE(ref);  // still exists until the end of the frame
    w.Step();
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"a:physics", "a:frame", "a:disable", "a:destroy"}));
    EXPECT_FALSE(ref);
    EXPECT_FALSE(cref);
    EXPECT_TRUE(ref == nullptr);
}

TEST_F(Lifecycle, CloneOfTemplateCopiesFieldsAndRunsCreationInsideTheCall) {
    SceneObject& t = w.World().CreateTemplate("tmpl");
    t.AddComponent<RecordingComponent>().label = "L";
    SceneObject& child = w.World().CreateObject("child", &t.GetTransform());
    child.AddComponent<RecordingComponent>().label = "C";
    EXPECT_TRUE(TakeJournal().empty());  // templates receive no hooks
    // Labels are copied with the other fields, so the entries read L and C instead of the object
    // names. Both hooks of the parent come before those of its child.
    SceneObject& clone = w.World().Clone(t, Vec3{1, 2, 3}, Quat::Identity());
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"L:create", "L:enable", "C:create", "C:enable"}));
    EXPECT_EQ(clone.GetName(), "tmpl-clone");
    EXPECT_EQ(clone.GetTransform().Position(), (Vec3{1, 2, 3}));
    ASSERT_EQ(clone.GetTransform().ChildCount(), 1);
    EXPECT_EQ(clone.GetTransform().GetChild(0)->Owner().GetName(), "child");
}

TEST_F(Lifecycle, PhysicsStepsFollowScaledTime) {
    SceneObject& o = w.World().CreateObject("a");
    o.AddComponent<RecordingComponent>();
    TakeJournal();
    w.Step(50);  // 1 s at 0.02
    EXPECT_EQ(Only(TakeJournal(), ":physics").size(), 50u);
    w.Time().SetTimeScale(3);
    // At scale 3 a 0.02 s frame carries 0.06 s of game time, which equals the new step, so 50
    // frames still give 50 steps.
    w.Time().SetPhysicsStep(0.06f);
    w.Step(50);
    EXPECT_EQ(Only(TakeJournal(), ":physics").size(), 50u);
    // At scale 0 no game time passes, so frames go on without physics steps.
    w.Time().SetTimeScale(0);
    w.Step(10);
    EXPECT_EQ(Only(TakeJournal(), ":physics").size(), 0u);
}

namespace {
class Waiter : public Component {
    ENGINE_COMPONENT(Waiter, Component)
public:
    std::vector<std::string> log;
    Routine Run() {
        log.push_back("begin");
        // Even a wait of zero suspends: the rest runs in frame 1, not inside StartRoutine.
        co_await WaitSeconds{0};
        log.push_back("after0:" + std::to_string(Engine::Get().GetTime().FrameCount()));
        co_await NextFrame{};
        log.push_back("next:" + std::to_string(Engine::Get().GetTime().FrameCount()));
        // The child begins at once, in frame 2, and this routine goes on when the child has ended.
        co_await Child();
        log.push_back("end");
    }
    Routine Child() {
        // Counted from frame 2, the frames add up to 0.02, 0.04 and 0.06 s, so 0.05 s is first
        // reached in frame 5.
        co_await WaitSeconds{0.05f};
        log.push_back("child:" + std::to_string(Engine::Get().GetTime().FrameCount()));
    }
    Routine Fails() {
        // Waiting first moves the throw into a later frame, where the engine resumes the routine,
        // and out of the StartRoutine call.
        co_await NextFrame{};
        throw std::runtime_error("boom");
    }
};
ENGINE_DEFINE_TYPE(Waiter)
}  // namespace

TEST_F(Lifecycle, RoutinesRunAtOnceThenResumeOnTheirWaits) {
    SceneObject& o = w.World().CreateObject("a");
    auto& c = o.AddComponent<Waiter>();
    RoutineHandle h = c.StartRoutine(c.Run());
    EXPECT_EQ(c.log, (std::vector<std::string>{"begin"}));
    EXPECT_TRUE(h.IsRunning());
    w.Step(10);
    EXPECT_EQ(c.log, (std::vector<std::string>{"begin", "after0:1", "next:2", "child:5", "end"}));
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(Lifecycle, RoutineErrorIsLoggedAndEndsOnlyThatRoutine) {
    LogCapture capture;
    capture.SetEcho(false);
    SceneObject& o = w.World().CreateObject("a");
    auto& c = o.AddComponent<Waiter>();
    RoutineHandle bad = c.StartRoutine(c.Fails());
    RoutineHandle good = c.StartRoutine(c.Run());
    w.Step(10);
    EXPECT_FALSE(bad.IsRunning());
    EXPECT_EQ(capture.Count(LogLevel::Error, "Routine on 'a' ended by an error: boom"), 1);
    // Both routines belong to the same component, so reaching "end" shows that the error did not
    // stop its neighbour.
    EXPECT_EQ(c.log.back(), "end");
    (void)good;
}

TEST_F(Lifecycle, RoutinesEndWhenTheirObjectIsDestroyed) {
    SceneObject& o = w.World().CreateObject("a");
    auto& c = o.AddComponent<Waiter>();
    RoutineHandle h = c.StartRoutine(c.Run());
    w.World().Destroy(o);
    w.Step();
    EXPECT_FALSE(h.IsRunning());
    // The handle reading as ended is not enough; the engine must hold no entry for the routine
    // either.
    EXPECT_EQ(w.engine.Routines().Count(), 0u);
}
