#pragma once
// A headless engine for tests: fixed frame time, fixed seed, frames stepped by hand.
#include <string>
#include <vector>

#include "platform/core/Core.h"

namespace testing_support {

class TestWorld {
public:
    explicit TestWorld(float frameTime = 1.0f / 60.0f, std::uint64_t seed = 12345)
        : engine(engine::EngineConfig{frameTime, seed, true}) {}

    engine::World& World() { return engine.GetWorld(); }
    engine::Time& Time() { return engine.GetTime(); }
    void Step(int frames = 1) { engine.RunFrames(frames); }

    engine::Engine engine;
};

/// Appends "<name>:<hook>" for every hook it receives, to a shared journal.
class RecordingComponent : public engine::Component {
    ENGINE_COMPONENT(RecordingComponent, engine::Component)
public:
    static std::vector<std::string>& Journal();
    std::string label;

    void OnCreate() override { Note("create"); }
    void OnStart() override { Note("start"); }
    void OnFrame() override { Note("frame"); }
    void OnPhysics() override { Note("physics"); }
    void OnEnable() override { Note("enable"); }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }

    static void Describe(engine::TypeBuilder<RecordingComponent>& t) {
        t.Field("label", &RecordingComponent::label);
    }

private:
    void Note(const char* hook) {
        Journal().push_back((label.empty() ? Owner().GetName() : label) + ":" + hook);
    }
};

}  // namespace testing_support
