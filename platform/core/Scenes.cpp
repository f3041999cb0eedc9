/*
 * Holds at most one pending scene change and carries it out when ApplyPending is called. Load and
 * LoadAsync only check the name and record the request, which replaces what was pending before;
 * Activate does the actual unloading, building and notifying. Asynchronous progress lives in a
 * state shared between the operation, its copies and routines waiting on it.
 */
#include "platform/core/Scenes.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace engine {

void SceneLoadOperation::await_suspend(std::coroutine_handle<> h) const {
    std::shared_ptr<State> state = m_state;
    // Cancellation also wakes the routine, since a replaced or refused load will never be done.
    detail::SuspendCurrent(h, WaitKind::Until, 0, [state] { return state->done || state->cancelled; });
}

bool Scenes::Exists(const std::string& name) const { return static_cast<bool>(Find(name)); }

Scenes::Builder Scenes::Find(const std::string& name) const {
    auto it = m_builders.find(name);
    if (it != m_builders.end()) return it->second;
    // Registered builders take precedence over the source; an empty result means the scene does
    // not exist.
    if (m_source) return m_source(name);
    return {};
}

const std::string* Scenes::NameAt(int index) const {
    if (index < 0 || index >= static_cast<int>(m_buildList.size())) return nullptr;
    return &m_buildList[static_cast<std::size_t>(index)];
}

int Scenes::ActiveBuildIndex() const {
    for (std::size_t i = 0; i < m_buildList.size(); ++i)
        if (m_buildList[i] == m_active) return static_cast<int>(i);
    return -1;
}

bool Scenes::Load(const std::string& name) {
    if (!Exists(name)) {
        log::Error("Scene '" + name + "' cannot be loaded: it is not in the build");
        return false;
    }
    // Recorded only after the name was checked, so a refused request leaves an earlier one
    // pending.
    m_pendingSync = name;
    if (m_pendingAsync) {
        m_pendingAsync->m_state->cancelled = true;  // the later request wins
        m_pendingAsync.reset();
    }
    return true;
}

bool Scenes::Load(int buildIndex) {
    const std::string* name = NameAt(buildIndex);
    if (!name) {
        log::Error("Scene with build index " + std::to_string(buildIndex) +
                   " cannot be loaded: out of range");
        return false;
    }
    return Load(*name);
}

SceneLoadHandle Scenes::LoadAsync(const std::string& name) {
    auto op = std::make_shared<SceneLoadOperation>();
    op->m_state->scene = name;
    if (!Exists(name)) {
        log::Error("Scene '" + name + "' cannot be loaded: it is not in the build");
        op->m_state->cancelled = true;
        return op;
    }
    if (m_pendingAsync) m_pendingAsync->m_state->cancelled = true;
    m_pendingSync.clear();
    m_pendingAsync = op;
    return op;
}

SceneLoadHandle Scenes::LoadAsync(int buildIndex) {
    const std::string* name = NameAt(buildIndex);
    if (!name) {
        log::Error("Scene with build index " + std::to_string(buildIndex) +
                   " cannot be loaded: out of range");
        auto op = std::make_shared<SceneLoadOperation>();
        op->m_state->cancelled = true;
        return op;
    }
    return LoadAsync(*name);
}

void Scenes::ApplyPending() {
    if (!m_pendingSync.empty()) {
        std::string name;
        // Emptied before Activate, so a load requested while the new scene is being set up is kept
        // for the next call.
        name.swap(m_pendingSync);
        Activate(name);
        return;
    }
    if (m_pendingAsync) {
        SceneLoadHandle op = m_pendingAsync;
        // At least two calls are needed: one at the end of frame 10 raises progress from 0 to 0.9,
        // and the next, at the end of frame 11, activates the scene if allowed.
        if (op->m_state->progress < 0.9f) {
            op->m_state->progress = 0.9f;  // loaded; activation happens at a later frame end
            return;
        }
        if (!op->m_state->allowActivation) return;
        m_pendingAsync.reset();
        Activate(op->m_state->scene);
        op->m_state->progress = 1.0f;
        op->m_state->done = true;
    }
}

bool Scenes::LoadNow(const std::string& name) {
    if (!Exists(name)) {
        log::Error("Scene '" + name + "' cannot be loaded: it is not in the build");
        return false;
    }
    return Activate(name);
}

bool Scenes::Activate(const std::string& name) {
    // Fetched before anything is unloaded, so a missing builder leaves the current scene in place.
    Builder builder = Find(name);
    if (!builder) return false;
    World& world = m_engine.GetWorld();
    m_engine.NotifyBeforeSceneUnload();
    world.UnloadScene();
    // Set before the builder runs, so code it calls already reads the new name from ActiveName.
    m_active = name;
    world.BeginBatch();
    builder(m_engine);
    world.EndBatch();
    m_engine.NotifyAfterSceneLoad();
    sceneLoaded.Raise(name);
    return true;
}

}  // namespace engine
