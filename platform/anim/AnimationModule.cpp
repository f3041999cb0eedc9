#include "platform/anim/AnimationModule.h"

#include <algorithm>

#include "platform/anim/AnimationStateMachine.h"

namespace engine {

namespace {
bool RunsBefore(const AnimationStateMachine* a, const AnimationStateMachine* b) {
    int oa = a->Type().ExecutionOrder(), ob = b->Type().ExecutionOrder();
    if (oa != ob) return oa < ob;
    // Instance ids grow with construction and are never reused: creation order.
    return a->GetInstanceId() < b->GetInstanceId();
}
}  // namespace

void AnimationModule::Insert(AnimationStateMachine* machine) {
    auto at = std::lower_bound(m_machines.begin(), m_machines.end(), machine, RunsBefore);
    if (at != m_machines.end() && *at == machine) return;
    m_machines.insert(at, machine);
}

void AnimationModule::Add(AnimationStateMachine& machine) {
    if (m_walking) {
        if (std::find(m_added.begin(), m_added.end(), &machine) == m_added.end()) m_added.push_back(&machine);
        return;
    }
    Insert(&machine);
}

void AnimationModule::Remove(AnimationStateMachine& machine) {
    std::erase(m_added, &machine);
    // By pointer, not by order: this may run from a destructor, where the object's type (and so
    // its execution order) no longer reads as it did when it was added.
    auto at = std::find(m_machines.begin(), m_machines.end(), &machine);
    if (at == m_machines.end()) return;
    if (m_walking) {
        *at = nullptr;  // the walk skips it; the list is compacted after the walk
        m_holes = true;
    } else {
        m_machines.erase(at);
    }
}

std::size_t AnimationModule::Count() const {
    std::size_t n = m_added.size();
    for (const AnimationStateMachine* m : m_machines)
        if (m) ++n;
    return n;
}

void AnimationModule::Advance() {
    const Time& time = m_engine.GetTime();
    const float scaled = time.Delta();
    const float real = time.RealDelta();
    m_walking = true;
    // Indices stay valid: nothing is inserted or erased while walking (see Add and Remove).
    for (std::size_t i = 0; i < m_machines.size(); ++i) {
        AnimationStateMachine* m = m_machines[i];
        if (!m || !m->IsActiveAndEnabled()) continue;
        m->Advance(m->updateMode == AnimationUpdateMode::UnscaledTime ? real : scaled);
    }
    m_walking = false;
    if (m_holes) {
        std::erase(m_machines, nullptr);
        m_holes = false;
    }
    std::vector<AnimationStateMachine*> added;
    added.swap(m_added);
    for (AnimationStateMachine* m : added) Insert(m);
}

}  // namespace engine
