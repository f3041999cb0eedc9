#pragma once
// The engine module that advances animation state machines in step 8 of the frame.
#include <cstddef>
#include <vector>

#include "platform/core/Engine.h"

namespace engine {

class AnimationStateMachine;

class AnimationModule final : public EngineModule {
public:
    explicit AnimationModule(Engine& engine) : m_engine(engine) {}

    /// After modules of lower order in step 8 (the tween library's), so an animation has the last
    /// word on a property both drive.
    int Order() const override { return 10; }
    /// Advances every registered state machine once, by creation order, with the scaled or the
    /// real frame delta. Machines enabled during the walk start in the next frame; machines
    /// disabled during it are skipped.
    void Advance() override;

    /// Called by the component's enable and disable hooks.
    void Add(AnimationStateMachine& machine);
    void Remove(AnimationStateMachine& machine);
    std::size_t Count() const;

private:
    void Insert(AnimationStateMachine* machine);

    Engine& m_engine;
    std::vector<AnimationStateMachine*> m_machines;  // sorted by execution order, then instance id
    std::vector<AnimationStateMachine*> m_added;     // enabled while walking
    bool m_walking = false;
    bool m_holes = false;  // entries nulled while walking
};

}  // namespace engine
