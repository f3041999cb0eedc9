#pragma once
// Scenes: the build list, loading by index or name (carried out at the end of the frame),
// asynchronous loads with held-back activation, and the scene-loaded notification.
#include <coroutine>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Events.h"

namespace engine {

class Engine;

/// Progress of an asynchronous scene load. Progress stops at 0.9 until activation is allowed;
/// the load is done (progress 1) once the scene was activated at the end of a frame.
class SceneLoadOperation {
public:
    float Progress() const { return m_state->progress; }
    bool IsDone() const { return m_state->done; }
    bool AllowActivation() const { return m_state->allowActivation; }
    void SetAllowActivation(bool allow) { m_state->allowActivation = allow; }
    const std::string& SceneName() const { return m_state->scene; }

    /// A routine may `co_await *handle;` it resumes in the frame after the scene was activated.
    bool await_ready() const { return m_state->done; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const {}

private:
    friend class Scenes;
    // Shared so that a copy of the operation (the compiler may copy an awaited lvalue into the
    // routine's frame) still sees the progress.
    struct State {
        std::string scene;
        float progress = 0;
        bool allowActivation = true;
        bool done = false;
        bool cancelled = false;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

using SceneLoadHandle = std::shared_ptr<SceneLoadOperation>;

class Scenes {
public:
    /// Builds a scene's objects into the world (the world batches their creation hooks).
    using Builder = std::function<void(Engine&)>;
    /// Finds a builder for a scene name that has none registered (the data-file loader).
    using Source = std::function<Builder(const std::string& name)>;

    explicit Scenes(Engine& engine) : m_engine(engine) {}

    void SetBuildList(std::vector<std::string> names) { m_buildList = std::move(names); }
    const std::vector<std::string>& BuildList() const { return m_buildList; }
    void Register(const std::string& name, Builder builder) { m_builders[name] = std::move(builder); }
    void SetSource(Source source) { m_source = std::move(source); }
    bool Exists(const std::string& name) const;

    /// Requests a load that replaces the current scene at the end of this frame. Unknown
    /// names and indices are an error (logged); the current scene stays.
    bool Load(const std::string& name);
    bool Load(int buildIndex);
    SceneLoadHandle LoadAsync(const std::string& name);
    SceneLoadHandle LoadAsync(int buildIndex);

    const std::string& ActiveName() const { return m_active; }
    int ActiveBuildIndex() const;

    /// Raised after a scene was loaded and all its creation hooks ran; argument: its name.
    CallbackList<const std::string&> sceneLoaded;

    /// Step 12 of the frame: carries out a requested change.
    void ApplyPending();
    bool HasPending() const { return !m_pendingSync.empty() || m_pendingAsync != nullptr; }
    /// Loads a scene at once, outside the frame (start-up, tests).
    bool LoadNow(const std::string& name);

private:
    Builder Find(const std::string& name) const;
    bool Activate(const std::string& name);
    const std::string* NameAt(int index) const;

    Engine& m_engine;
    std::vector<std::string> m_buildList;
    std::map<std::string, Builder> m_builders;
    Source m_source;
    std::string m_active;
    std::string m_pendingSync;
    SceneLoadHandle m_pendingAsync;
};

}  // namespace engine
