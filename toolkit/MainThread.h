#pragma once
// MainThread: a queue of callbacks that any thread may add to and that the main thread runs,
// all of them once per frame, in the order queued.
//
//   MainThread::Init();                                          // once, on the main thread
//   worker: MainThread::QueueOnMainThread([=] { ShowResult(r); });
//
// The queue is shared by every runner. QueueOnMainThread does not create a runner: until Init
// has been called, queued callbacks wait. The first callback of a frame's batch that throws is
// logged and ends the batch; the callbacks after it are dropped. Callbacks queued while a batch
// runs (from the batch itself or from other threads, which wait for the batch) run next frame.
// When the engine that held a runner ends, callbacks still queued are dropped with it.
#include <functional>
#include <mutex>
#include <vector>

#include "platform/core/Core.h"

namespace DorvanTools {

class MainThread : public engine::Component {
    ENGINE_COMPONENT(MainThread, engine::Component)
public:
    /// The latest runner made by Init; reads empty once its object is gone.
    static engine::Ref<MainThread> instance;

    /// Creates a runner on the scene object "Main Thread", kept across scene loads, and makes it
    /// `instance`. Main thread only. A second call makes a second runner on the same queue.
    static void Init();
    /// Appends `action` to the queue. Any thread.
    static void QueueOnMainThread(std::function<void()> action);
    /// Callbacks waiting in the queue. Any thread.
    static std::size_t QueuedCount();

    void OnFrame() override;

private:
    class EngineState;

    /// The queue, and the lock that guards it (re-entrant for the thread that holds it).
    struct Queue {
        std::recursive_mutex lock;
        std::vector<std::function<void()>> actions;
    };
    static Queue& actions();
};

}  // namespace DorvanTools
