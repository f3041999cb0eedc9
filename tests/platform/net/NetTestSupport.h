#pragma once
// A fetching component for the tests of awaited requests; frame stepping is StepUntil in
// support/HttpTestServer.h.
#include <functional>
#include <string>

#include "platform/net/Net.h"
#include "support/HttpTestServer.h"
#include "support/TestWorld.h"

namespace testing_support {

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
