/*
 * Exercises a pool that hands out clones of a template and reuses an inactive clone before it
 * makes a new one. Create activates and places an object, while Remove only deactivates it, either
 * at once or through a scheduler after a delay in scaled time. The clones of one template share a
 * list, which the tests inspect to tell reuse from cloning. Quarter-second frames turn step counts
 * into seconds, and the captured log shows which misuse is reported and which passes silently.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/TestWorld.h"
#include "toolkit/EventManagerTools.h"
#include "toolkit/PoolManager.h"

using namespace engine;
using DorvanTools::EventManagerTools;
using DorvanTools::IPooledObject;
using DorvanTools::PoolManager;
using testing_support::TestWorld;

namespace {

/// Counts what the pool tells it.
class PooledProbe : public Component, public IPooledObject {
    ENGINE_COMPONENT(PooledProbe, Component)
public:
    int initialized = 0;
    int respawned = 0;
    void Initialize() override { ++initialized; }
    void OnRespawned() override { ++respawned; }
    // The pool receives a TypeInfo and not a C++ type, so the interface is declared to the type
    // data here as well as inherited.
    static void Describe(TypeBuilder<PooledProbe>& t) { t.Implements<IPooledObject>(); }
};
ENGINE_DEFINE_TYPE(PooledProbe)

class PlainPart : public Component {
    ENGINE_COMPONENT(PlainPart, Component)
};
ENGINE_DEFINE_TYPE(PlainPart)

class PoolManagerTest : public ::testing::Test {
protected:
    PoolManagerTest() {
        capture.SetEcho(false);
        // A template of a root with a part and two children.
        tmpl = &w.World().CreateTemplate("Bullet");
        // Gives the tests a component they can ask for by type, and whose count reveals one added
        // by mistake.
        tmpl->AddComponent<PlainPart>();
        w.World().CreateObject("Trail", &tmpl->GetTransform());
        w.World().CreateObject("Spark", &tmpl->GetTransform());
    }

    // Falls back to the fixture's template when from is null. A null parent or pooled type is
    // passed on as it is, and the tests below pin down what the pool makes of each.
    SceneObject* Make(Vec3 p = {}, Transform* parent = nullptr, const TypeInfo* pooled = nullptr,
                      SceneObject* from = nullptr) {
        return PoolManager::Create<SceneObject>(from ? *from : *tmpl, p, Quat::Identity(), parent, pooled);
    }
    // The key is the template's instance id and not a clone's, so a test using its own template
    // has to pass it here as well.
    const PoolManager::ObjectList& List(SceneObject* from = nullptr) {
        return PoolManager::GameObjects()[(from ? from : tmpl)->GetInstanceId()];
    }

    // Declared first because the constructor body builds the template inside it, and destroyed
    // last for the same reason. Four steps make one second.
    TestWorld w{0.25f};
    LogCapture capture;
    SceneObject* tmpl = nullptr;
};

}  // namespace

TEST_F(PoolManagerTest, FirstCreateClonesAndAReturnedObjectIsHandedOutAgainMovedAndActive) {
    SceneObject* a = Make({1, 0, 0});
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetName(), "Bullet-clone");
    EXPECT_FALSE(a->IsTemplate());
    EXPECT_TRUE(a->ActiveSelf());
    // Counted after the first clone exists, so an unchanged count later proves that the second
    // Create made nothing new.
    const std::size_t objects = w.World().ObjectCount();
    PoolManager::Remove(*a);
    EXPECT_FALSE(a->ActiveSelf());
    Quat turned = Quat::Euler(0, 90, 0);
    SceneObject* b = PoolManager::Create<SceneObject>(*tmpl, {5, 6, 7}, turned);
    EXPECT_EQ(b, a);
    EXPECT_TRUE(b->ActiveSelf());
    EXPECT_EQ(b->GetTransform().Position(), (Vec3{5, 6, 7}));
    // Compared by angle, since rounding may change the components and a quaternion and its
    // negation describe the same rotation.
    EXPECT_LT(Quat::Angle(b->GetTransform().Rotation(), turned), 0.01f);
    EXPECT_EQ(w.World().ObjectCount(), objects);
    EXPECT_EQ(List().size(), 1u);
}

TEST_F(PoolManagerTest, ObjectsInUseAreNotHandedOutTwiceAndTheListKeepsCloningOrder) {
    SceneObject* a = Make();
    SceneObject* b = Make();
    EXPECT_NE(a, b);
    ASSERT_EQ(List().size(), 2u);
    EXPECT_EQ(List()[0].Get(), a);
    EXPECT_EQ(List()[1].Get(), b);
    // Returning b before a shows that the choice follows the position in the list and not who came
    // back first.
    PoolManager::Remove(*b);
    PoolManager::Remove(*a);
    EXPECT_EQ(Make(), a);  // the first free entry from the list's start
}

TEST_F(PoolManagerTest, ReturnsTheRequestedComponentOrNullWithoutComplaint) {
    EXPECT_NE(PoolManager::Create<PlainPart>(*tmpl, {}, Quat::Identity()), nullptr);
    // A null result still uses up a clone. Had this one been left inactive, the Transform request
    // below would have reused it and the list would hold two entries instead of three.
    EXPECT_EQ(PoolManager::Create<PooledProbe>(*tmpl, {}, Quat::Identity()), nullptr);
    Transform* t = PoolManager::Create<Transform>(*tmpl, {}, Quat::Identity());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Owner().GetName(), "Bullet-clone");
    EXPECT_EQ(List().size(), 3u);  // handed out all the same
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(PoolManagerTest, AReusedObjectKeepsItsParentUnlessANewOneIsGiven) {
    SceneObject& first = w.World().CreateObject("First");
    // The parents sit 10 units off the origin on different axes, yet the position given to Create
    // must read back unchanged under either of them.
    first.GetTransform().SetPosition({10, 0, 0});
    SceneObject& second = w.World().CreateObject("Second");
    second.GetTransform().SetPosition({0, 0, 10});

    SceneObject* o = Make({11, 0, 0}, &first.GetTransform());
    EXPECT_EQ(o->ParentObject(), &first);
    EXPECT_EQ(o->GetTransform().Position(), (Vec3{11, 0, 0}));

    PoolManager::Remove(*o);
    // No parent is passed here, which means keep the current one and not move to the root.
    EXPECT_EQ(Make({3, 3, 3}), o);
    EXPECT_EQ(o->ParentObject(), &first);
    EXPECT_EQ(o->GetTransform().Position(), (Vec3{3, 3, 3}));

    PoolManager::Remove(*o);
    EXPECT_EQ(Make({4, 4, 4}, &second.GetTransform()), o);
    EXPECT_EQ(o->ParentObject(), &second);
    EXPECT_EQ(o->GetTransform().Position(), (Vec3{4, 4, 4}));
}

TEST_F(PoolManagerTest, ATemplateCarryingThePooledComponentIsRespawnedOnEveryHandOut) {
    SceneObject& carrier = w.World().CreateTemplate("Carrier");
    carrier.AddComponent<PooledProbe>();
    const TypeInfo* pooled = &PooledProbe::StaticType();
    SceneObject* o = Make({}, nullptr, pooled, &carrier);
    auto* probe = o->GetComponent<PooledProbe>();
    // The component came with the template and was not added by the pool, so Initialize is not
    // called and even the first hand-out counts as a respawn.
    EXPECT_EQ(probe->initialized, 0);
    EXPECT_EQ(probe->respawned, 1);
    PoolManager::Remove(*o);
    Make({}, nullptr, pooled, &carrier);
    EXPECT_EQ(probe->respawned, 2);
    EXPECT_EQ(o->GetComponents<PooledProbe>().size(), 1u);
}

TEST_F(PoolManagerTest, APooledComponentIsAddedAndInitializedOnceThenRespawned) {
    const TypeInfo* pooled = &PooledProbe::StaticType();
    // This template has no probe, so the pool adds one. The first hand-out therefore initializes
    // it without a respawn call, and later ones do the reverse.
    SceneObject* o = Make({}, nullptr, pooled);
    auto* probe = o->GetComponent<PooledProbe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->initialized, 1);
    EXPECT_EQ(probe->respawned, 0);

    PoolManager::Remove(*o);
    Make({}, nullptr, pooled);
    EXPECT_EQ(probe->respawned, 1);

    PoolManager::Remove(*o);
    Make();  // without a pooled component: neither call
    EXPECT_EQ(probe->initialized, 1);
    EXPECT_EQ(probe->respawned, 1);
    EXPECT_EQ(o->GetComponents<PooledProbe>().size(), 1u);
}

TEST_F(PoolManagerTest, AWrongPooledComponentIsAnErrorAndTheObjectIsHandedOutAnyway) {
    struct Case {
        const TypeInfo* type;
        const char* error;
    };
    // The first type is no component at all, the second is a component that lacks the interface,
    // and each has its own message.
    const std::vector<Case> cases = {
        {&IPooledObject::StaticType(),
         "You cannot add IPooledObject as a component because it is an interface, not a Component"},
        {&PlainPart::StaticType(),
         "The type PlainPart doesn't use IPooledObject interface and was requested to be added into a "
         "pooledObject"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        capture.Clear();
        // The object of the first case is never returned, so the second case gets a fresh clone
        // and cannot inherit anything from it.
        SceneObject* o = Make({}, nullptr, c.type);
        ASSERT_NE(o, nullptr);
        EXPECT_TRUE(o->ActiveSelf());
        EXPECT_EQ(capture.Count(LogLevel::Error, c.error), 1);
        EXPECT_EQ(capture.Lines().size(), 1u);
        // The template already brings one PlainPart, so a count of two would mean the rejected
        // type was added after all.
        EXPECT_EQ(o->GetComponents<PlainPart>().size(), 1u);  // nothing added
    }
}

TEST_F(PoolManagerTest, DeadEntriesBeforeTheFirstFreeOneAreCleanedOutWithOneWarning) {
    SceneObject* a = Make();
    SceneObject* b = Make();
    PoolManager::Remove(*b);
    // The pool is not told about this, so a dead entry stays in the list ahead of b and the search
    // for a free object meets it first.
    w.World().Destroy(*a);
    w.Step();
    EXPECT_EQ(Make(), b);
    EXPECT_EQ(capture.Count(LogLevel::Warning, "Object not removed properly from pool manager"), 1);
    ASSERT_EQ(List().size(), 1u);
    EXPECT_EQ(List()[0].Get(), b);
    // b is in use now, so this call searches the whole list and clones. The warning count stays at
    // one because the dead entry is already gone.
    Make();
    EXPECT_EQ(capture.CountLevel(LogLevel::Warning), 1);
}

TEST_F(PoolManagerTest, DeadEntriesAfterTheFirstFreeOneGoUnnoticed) {
    SceneObject* a = Make();
    SceneObject* b = Make();
    PoolManager::Remove(*a);
    // The dead entry lies behind a. The search stops at a, so it neither warns nor shortens the
    // list, which still counts both entries.
    w.World().Destroy(*b);
    w.Step();
    EXPECT_EQ(Make(), a);
    EXPECT_EQ(capture.CountLevel(LogLevel::Warning), 0);
    EXPECT_EQ(List().size(), 2u);
}

TEST_F(PoolManagerTest, RemoveOfAComponentDeactivatesItsObject) {
    auto* part = PoolManager::Create<PlainPart>(*tmpl, {}, Quat::Identity());
    PoolManager::Remove(*part);
    EXPECT_FALSE(part->Owner().ActiveSelf());
    // The same clone comes back, so part still points into it. This time Remove gets a plain
    // Object pointer and has to find the owning scene object at run time.
    Object* asObject = PoolManager::Create<PlainPart>(*tmpl, {}, Quat::Identity());
    PoolManager::Remove(asObject);
    EXPECT_FALSE(part->Owner().ActiveSelf());
}

TEST_F(PoolManagerTest, RemoveOfNothingOrOfAnAssetIsAnErrorToTheCaller) {
    // An asset is an Object without a scene object behind it, so there is nothing to deactivate.
    // The delayed form must throw at the call as well, not when the delay has passed.
    DataAsset asset;
    EXPECT_THROW(PoolManager::Remove(static_cast<Object*>(nullptr)), std::invalid_argument);
    EXPECT_THROW(PoolManager::Remove(&asset), std::invalid_argument);
    EXPECT_THROW(PoolManager::Remove(&asset, 1.0f), std::invalid_argument);
}

TEST_F(PoolManagerTest, RemoveWithoutAPositiveDelayDeactivatesAtOnce) {
    for (float delay : {0.0f, -1.0f}) {
        SceneObject* o = Make();
        PoolManager::Remove(*o, delay);
        EXPECT_FALSE(o->ActiveSelf()) << delay;
    }
    EXPECT_FALSE(EventManagerTools::instance);  // no scheduler needed
}

TEST_F(PoolManagerTest, DelayedRemoveDeactivatesInTheFirstSchedulerFrameAfterTheDelay) {
    SceneObject* o = Make();
    PoolManager::Remove(*o, 2);
    w.Step(8);  // scaled time 2.0: not yet past the delay
    EXPECT_TRUE(o->ActiveSelf());
    // The ninth frame brings the time to 2.25, the first value above the delay of 2.
    w.Step();
    EXPECT_FALSE(o->ActiveSelf());
    EXPECT_EQ(EventManagerTools::EntriesCount(), 0);
}

TEST_F(PoolManagerTest, DelayedRemoveFollowsScaledTime) {
    SceneObject* o = Make();
    PoolManager::Remove(*o, 1);
    w.Time().SetTimeScale(0);
    // Twenty frames are five real seconds, but at scale 0 they add nothing to the delay. The five
    // frames after the pause add 1.25, which is past 1.
    w.Step(20);
    EXPECT_TRUE(o->ActiveSelf());
    w.Time().SetTimeScale(1);
    w.Step(5);
    EXPECT_FALSE(o->ActiveSelf());
}

TEST_F(PoolManagerTest, ADelayedRemoveEndsEarlyWhenTheObjectWasReturnedMeanwhile) {
    SceneObject* o = Make();
    PoolManager::Remove(*o, 2);
    w.Step();
    PoolManager::Remove(*o);
    // In this frame the pending removal finds the object already inactive and ends. The object is
    // handed out again only after that.
    w.Step();
    EXPECT_EQ(EventManagerTools::EntriesCount(), 0);
    // Handed out again: the ended removal does not take it back later.
    EXPECT_EQ(Make(), o);
    // Twelve frames are three seconds, well past the original delay of 2.
    w.Step(12);
    EXPECT_TRUE(o->ActiveSelf());
}

TEST_F(PoolManagerTest, ADelayedRemoveOfADestroyedObjectIsDroppedSilently) {
    SceneObject* o = Make();
    PoolManager::Remove(*o, 1);
    w.World().Destroy(*o);
    // Eight frames are two seconds, so the removal would have come due after one if it had not
    // been dropped.
    w.Step(8);
    EXPECT_EQ(EventManagerTools::EntriesCount(), 0);
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(PoolManagerTest, AfterASceneLoadThePoolClonesAnew) {
    w.engine.GetScenes().Register("Next", [](Engine&) {});
    SceneObject* kept = Make();
    w.World().KeepAcrossLoads(*kept);
    PoolManager::Remove(*kept);
    SceneObject* lost = Make();
    PoolManager::Remove(*lost);
    Ref<SceneObject> keptRef(kept);

    // The load empties the pool's lists but destroys nothing that was kept. The kept object is
    // still inactive, so an old list would have offered it to the Make() below.
    w.engine.GetScenes().LoadNow("Next");
    EXPECT_TRUE(keptRef);  // the pool leaves the objects alone
    EXPECT_TRUE(List().empty());
    SceneObject* fresh = Make();
    EXPECT_NE(fresh, kept);
    EXPECT_EQ(List().size(), 1u);
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(PoolManagerTest, ObjectsMadeByTheNewScenesCreationHooksStayPooled) {
    SceneObject* made = nullptr;
    // The hook runs inside LoadNow, so the pool has to be emptied before it. Emptying it
    // afterwards would forget this clone, and the last Make() would return a different object.
    w.engine.GetScenes().Register("Next", [&](Engine& e) {
        e.GetWorld().CreateObject("Spawner");
        made = Make();
    });
    w.engine.GetScenes().LoadNow("Next");
    ASSERT_NE(made, nullptr);
    PoolManager::Remove(*made);
    EXPECT_EQ(Make(), made);
}

TEST_F(PoolManagerTest, EachEngineHasItsOwnPool) {
    Make();
    {
        // The pool's static functions work on the current engine, which is this one until the
        // block ends. Afterwards the first engine's list must be found as it was.
        TestWorld other(0.25f);
        EXPECT_TRUE(PoolManager::GameObjects().empty());
    }
    EXPECT_EQ(List().size(), 1u);
}
