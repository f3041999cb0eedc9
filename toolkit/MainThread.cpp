#include "toolkit/MainThread.h"

#include <exception>
#include <string>

namespace DorvanTools {

ENGINE_DEFINE_TYPE(MainThread)

engine::Ref<MainThread> MainThread::instance;

/// Lives as long as the engine that holds a runner; what is still queued when it ends was meant
/// for that engine's main thread and is dropped.
class MainThread::EngineState : public engine::EngineModule {
public:
    explicit EngineState(engine::Engine&) {}
    ~EngineState() override {
        Queue& q = actions();
        std::lock_guard<std::recursive_mutex> guard(q.lock);
        q.actions.clear();
    }
};

MainThread::Queue& MainThread::actions() {
    static Queue queue;  // created once, on first use
    return queue;
}

void MainThread::Init() {
    engine::Engine& engine = engine::Engine::Get();
    engine.Module<EngineState>();
    engine::SceneObject& object = engine.GetWorld().CreateObject("Main Thread");
    instance = &object.AddComponent<MainThread>();
    engine.GetWorld().KeepAcrossLoads(object);
}

void MainThread::QueueOnMainThread(std::function<void()> action) {
    Queue& q = actions();
    std::lock_guard<std::recursive_mutex> guard(q.lock);
    q.actions.push_back(std::move(action));
}

std::size_t MainThread::QueuedCount() {
    Queue& q = actions();
    std::lock_guard<std::recursive_mutex> guard(q.lock);
    return q.actions.size();
}

void MainThread::OnFrame() {
    Queue& q = actions();
    std::vector<std::function<void()>> batch;
    // Held while the batch runs: producers on other threads wait, and a callback of the batch
    // may queue more (re-entrant), which runs next frame.
    std::lock_guard<std::recursive_mutex> guard(q.lock);
    batch.swap(q.actions);
    for (auto& action : batch) {
        try {
            action();
        } catch (const std::exception& e) {
            engine::log::Error(std::string("Main Thread: a queued callback failed: ") + e.what());
            return;  // the rest of the batch is dropped
        } catch (...) {
            engine::log::Error("Main Thread: a queued callback failed with an unknown error");
            return;
        }
    }
}

}  // namespace DorvanTools
