/*
 * Lets physics tests state their expectations as an ordered list of strings. Probes append a line
 * for each hook they receive, the fixture builds objects and steps the world, and a test then
 * takes the list and compares it. The journal is shared by all probes and all worlds in the
 * process, so constructing a fixture clears it.
 */
#pragma once
// Shared by the physics tests: a component that journals its trigger and tap hooks, and small
// builders for objects with colliders.
#include <functional>
#include <string>
#include <vector>

#include "platform/physics/Physics.h"
#include "support/TestWorld.h"

namespace physics_test {

/// Journals "<object>:<hook>:<other object>" (and "<object>:tap") into one shared list.
class Probe : public engine::Component {
    ENGINE_COMPONENT(Probe, engine::Component)
public:
    static std::vector<std::string>& Journal();
    // Hands over the lines gathered so far and leaves the journal empty, so consecutive calls each
    // show just what happened in between.
    static std::vector<std::string> Take();

    // Optional callbacks that let a test act from inside a hook.
    std::function<void(engine::Collider&)> onEnter, onStay, onExit;

    void OnVolumeEnter(engine::Collider& other) override { Note("enter", other, onEnter); }
    void OnVolumeStay(engine::Collider& other) override { Note("stay", other, onStay); }
    void OnVolumeExit(engine::Collider& other) override { Note("exit", other, onExit); }
    void OnTap() override { Journal().push_back(Owner().GetName() + ":tap"); }

private:
    // The line is written before the callback runs, so whatever the callback causes is journaled
    // after it.
    void Note(const char* hook, engine::Collider& other, const std::function<void(engine::Collider&)>& then) {
        Journal().push_back(Owner().GetName() + ":" + hook + ":" + other.Owner().GetName());
        if (then) then(other);
    }
};

/// A headless world whose frame is one physics step (0.02 s).
class PhysicsFixture {
public:
    PhysicsFixture() { Probe::Journal().clear(); }

    engine::World& World() { return world.World(); }
    engine::Physics& Physics() { return world.engine.Module<engine::Physics>(); }
    void Step(int frames = 1) { world.Step(frames); }

    // The position is in world space even with a parent, because it is set after the object has
    // been attached.
    engine::SceneObject& Object(const std::string& name, engine::Vec3 position,
                                engine::SceneObject* parent = nullptr) {
        engine::SceneObject& o = World().CreateObject(name, parent ? &parent->GetTransform() : nullptr);
        o.GetTransform().SetPosition(position);
        return o;
    }
    engine::SceneObject& Sphere(const std::string& name, engine::Vec3 position, float radius, bool trigger,
                                engine::SceneObject* parent = nullptr) {
        engine::SceneObject& o = Object(name, position, parent);
        auto& c = o.AddComponent<engine::SphereCollider>();
        c.SetRadius(radius);
        c.SetTrigger(trigger);
        return o;
    }
    engine::SceneObject& Box(const std::string& name, engine::Vec3 position, engine::Vec3 size, bool trigger,
                             engine::SceneObject* parent = nullptr) {
        engine::SceneObject& o = Object(name, position, parent);
        auto& c = o.AddComponent<engine::BoxCollider>();
        c.SetSize(size);
        c.SetTrigger(trigger);
        return o;
    }

    // Public because tests also reach the clock and the engine through it.
    testing_support::TestWorld world{0.02f};
};

}  // namespace physics_test
