#pragma once
// Small path networks for the enemy tests: trigger-box tiles, travelers with their sensor child,
// a world whose frame is one physics step (0.02 s) and helpers to step physics exactly.
#include <memory>
#include <string>
#include <vector>

#include "game/enemies/MapNavigator.h"
#include "game/enemies/PathTile.h"
#include "game/enemies/PathTraveler.h"
#include "platform/anim/Anim.h"
#include "platform/physics/Physics.h"
#include "support/TestWorld.h"

namespace enemies_test {

class PathWorld {
public:
    explicit PathWorld(std::uint64_t seed = 12345, float frameTime = 0.02f) : world(frameTime, seed) {}

    engine::Engine& GetEngine() { return world.engine; }
    engine::World& World() { return world.World(); }
    engine::Time& Time() { return world.Time(); }
    void Step(int frames = 1) { world.Step(frames); }
    /// Runs frames until `steps` more physics steps have run.
    void StepPhysics(int steps) {
        const std::uint64_t until = Time().PhysicsStepCount() + static_cast<std::uint64_t>(steps);
        for (int guard = 0; Time().PhysicsStepCount() < until && guard < steps * 10 + 10; ++guard) Step();
    }

    /// A tile: a trigger box with a PathTile, its successors given later with Link.
    game::PathTile& Tile(const std::string& name, engine::Vec3 position, engine::Vec3 size = {2, 1, 2}) {
        engine::SceneObject& o = World().CreateObject(name);
        o.GetTransform().SetPosition(position);
        auto& box = o.AddComponent<engine::BoxCollider>();
        box.SetSize(size);
        box.SetTrigger(true);
        return o.AddComponent<game::PathTile>();
    }
    static void Link(game::PathTile& from, std::initializer_list<game::PathTile*> to) {
        for (game::PathTile* t : to) from.nextWaypoint.emplace_back(t);
    }

    /// Builds an enemy body on `root`: kinematic body, capsule, traveler, and a sensor child with
    /// a small trigger sphere and the navigator.
    static game::PathTraveler& AddTravelerParts(engine::World& world, engine::SceneObject& root, float speed,
                                                float minimumDistance) {
        root.AddComponent<engine::KinematicBody>();
        auto& capsule = root.AddComponent<engine::CapsuleCollider>();
        capsule.SetRadius(0.3f);
        capsule.SetHeight(1.0f);
        auto& traveler = root.AddComponent<game::PathTraveler>();
        traveler.speed = speed;
        traveler.minimumDistance = minimumDistance;
        engine::SceneObject& sensor = world.CreateObject("Sensor", &root.GetTransform());
        auto& sphere = sensor.AddComponent<engine::SphereCollider>();
        sphere.SetRadius(0.1f);
        sphere.SetTrigger(true);
        sensor.AddComponent<game::MapNavigator>();
        return traveler;
    }

    /// A walking enemy in the scene at `position`, facing `forward`.
    game::PathTraveler& Walker(const std::string& name, engine::Vec3 position, float speed = 2,
                               float minimumDistance = 0.1f, engine::Vec3 forward = engine::Vec3::Forward()) {
        engine::SceneObject& root = World().CreateObject(name);
        root.GetTransform().SetPosition(position);
        root.GetTransform().SetForward(forward);
        return AddTravelerParts(World(), root, speed, minimumDistance);
    }

    /// A controller with one boolean parameter and an empty state, kept alive by the fixture.
    engine::AnimationController& BoolController(const std::string& parameter) {
        auto controller = std::make_unique<engine::AnimationController>();
        engine::AnimationParameter p;
        p.name = parameter;
        p.kind = engine::AnimationParameterKind::Bool;
        controller->parameters.push_back(p);
        engine::AnimationState idle;
        idle.name = "Idle";
        controller->states.push_back(idle);
        assets.push_back(std::move(controller));
        return static_cast<engine::AnimationController&>(*assets.back());
    }

    std::vector<std::unique_ptr<engine::DataAsset>> assets;  // outlive the world that uses them
    testing_support::TestWorld world;
};

}  // namespace enemies_test
