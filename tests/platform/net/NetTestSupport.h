#pragma once
// Frame stepping and a fetching component for the tests of awaited requests.
#include <functional>
#include <string>

#include "platform/net/Net.h"
#include "support/TestWorld.h"

namespace testing_support {

/// Runs frames until `done()` holds or `maxFrames` ran; before each frame it waits up to 10 ms
/// for network activity, so the loop does not race through its frames before the server
/// answers. True when done.
inline bool StepUntil(TestWorld& w, const std::function<bool()>& done, int maxFrames = 3000) {
    auto& net = w.engine.Module<engine::net::WebRequestModule>();
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        net.WaitForActivity(10);
        w.Step();
    }
    return done();
}

/// Awaits one GET in a routine and keeps what it got.
class NetFetcher : public engine::Component {
    ENGINE_COMPONENT(NetFetcher, engine::Component)
public:
    static void Describe(engine::TypeBuilder<NetFetcher>&) {}

    engine::RoutineHandle Fetch(std::string url, engine::net::RequestOptions options = {}) {
        return StartRoutine(Run(std::move(url), options));
    }

    engine::net::WebResponse response;
    bool finished = false;
    std::uint64_t finishedFrame = 0;

private:
    engine::Routine Run(std::string url, engine::net::RequestOptions options) {
        response = co_await engine::net::Get(std::move(url), options);
        finished = true;
        finishedFrame = engine::Engine::Get().GetTime().FrameCount();
    }
};

}  // namespace testing_support
