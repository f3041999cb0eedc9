// Requests end and are released on every path: stopped routines, destroyed owners, dropped
// handles, aborts and engine shut-down.
#include <gtest/gtest.h>

#include <memory>

#include "platform/net/LoopbackServer.h"
#include "platform/net/NetTestSupport.h"

using namespace engine;
using engine::net::RequestResult;
using testing_support::LoopbackServer;
using testing_support::NetFetcher;
using testing_support::StepUntil;
using testing_support::TestWorld;

namespace {

// The cancellation tests ask for /late, which does not answer until it is released. A request that
// ends there was ended by the engine and not by an answer.
class WebRequestLifetime : public ::testing::Test {
protected:
    // Looks the module up in the fixture's own engine; tests that build a second world must ask
    // that world instead.
    net::WebRequestModule& Net() { return w.engine.Module<net::WebRequestModule>(); }

    LoopbackServer server;  // declared first: outlives the engine, so /late is released last
    TestWorld w;
};

}  // namespace

TEST_F(WebRequestLifetime, StoppingTheAwaitingRoutineCancelsItsTransfer) {
    auto& fetcher = w.World().CreateObject("fetcher").AddComponent<NetFetcher>();
    RoutineHandle handle = fetcher.Fetch(server.Url("/late"));
    // The transfer has to survive a frame while the routine holds the request; otherwise the count
    // of 0 below would prove nothing.
    w.Step();
    ASSERT_EQ(Net().ActiveCount(), 1u);
    fetcher.StopRoutine(handle);
    // Stopping the routine lets go of its request, and the poll in this frame drops the transfer.
    w.Step();
    EXPECT_EQ(Net().ActiveCount(), 0u);
    EXPECT_FALSE(fetcher.finished);
}

TEST_F(WebRequestLifetime, DestroyingTheOwnerOfTheAwaitingRoutineCancelsItsTransfer) {
    SceneObject& object = w.World().CreateObject("fetcher");
    object.AddComponent<NetFetcher>().Fetch(server.Url("/late"));
    w.Step();
    ASSERT_EQ(Net().ActiveCount(), 1u);
    w.World().Destroy(object);
    w.Step();  // destroyed at the end of this frame
    w.Step();  // the transfer nobody holds goes in the next poll
    EXPECT_EQ(Net().ActiveCount(), 0u);
}

TEST_F(WebRequestLifetime, RequestThatNobodyHoldsIsCancelled) {
    (void)net::Get(server.Url("/late"));
    // The temporary handle is already gone, but the request stays counted until the next frame
    // polls.
    EXPECT_EQ(Net().ActiveCount(), 1u);
    w.Step();
    EXPECT_EQ(Net().ActiveCount(), 0u);
}

TEST_F(WebRequestLifetime, CopiesShareOneRequest) {
    net::WebRequest copy;
    {
        net::WebRequest original = net::Get(server.Url("/hello"));
        // The original goes out of scope before the first frame, so the copy alone has to keep the
        // transfer alive.
        copy = original;
    }
    ASSERT_TRUE(StepUntil(w, [&] { return copy.IsDone(); }));
    EXPECT_EQ(copy.Response().text, "hello, loopback");
}

TEST_F(WebRequestLifetime, AbortEndsTheRequestAtOnceAndResumesItsRoutine) {
    net::WebRequest request = net::Get(server.Url("/late"));
    bool resumed = false;
    net::WebResponse got;
    // The coroutine reaches its captures through the closure object, so the lambda is a named
    // local that outlives the routine. Calling a temporary lambda would leave the captures
    // dangling after the first suspension.
    auto routine = [&]() -> Routine {
        got = co_await request;
        resumed = true;
    };
    // NetFetcher only serves as a component that can own the routine; its own Fetch is not used
    // here.
    w.World().CreateObject("owner").AddComponent<NetFetcher>().StartRoutine(routine());
    w.Step();
    request.Abort();
    // Abort fills in the response without a frame, while the waiting routine resumes only in the
    // next Step.
    EXPECT_TRUE(request.IsDone());
    EXPECT_EQ(request.Response().result, RequestResult::ConnectionError);
    EXPECT_EQ(request.Response().error, "aborted");
    w.Step();
    EXPECT_TRUE(resumed);
    EXPECT_EQ(got.result, RequestResult::ConnectionError);
    EXPECT_EQ(Net().ActiveCount(), 0u);
    request.Abort();  // a second abort changes nothing
    EXPECT_EQ(request.Response().error, "aborted");
}

TEST_F(WebRequestLifetime, AbortAfterCompletionKeepsTheResponse) {
    net::WebRequest request = net::Get(server.Url("/hello"));
    ASSERT_TRUE(StepUntil(w, [&] { return request.IsDone(); }));
    // The request already has its result, so the abort must not replace it with "aborted".
    request.Abort();
    EXPECT_TRUE(request.Response().IsSuccess());
}

TEST_F(WebRequestLifetime, EngineShutDownEndsRunningRequestsAsConnectionErrors) {
    // A second engine beside the fixture's, so that the test can end it while the server and the
    // request handle live on.
    auto world = std::make_unique<TestWorld>();
    net::WebRequest request = net::Get(server.Url("/late"));
    // Gives the transfer a chance to get under way, so that the shut-down meets a running request.
    world->engine.Module<net::WebRequestModule>().WaitForActivity(10);
    world->Step();
    ASSERT_FALSE(request.IsDone());
    // The handle outlives its engine: the response must be complete and readable afterwards.
    world.reset();
    EXPECT_TRUE(request.IsDone());
    EXPECT_EQ(request.Response().result, RequestResult::ConnectionError);
    EXPECT_EQ(request.Response().error, "the engine shut down");
}

TEST_F(WebRequestLifetime, EngineShutDownEndsAnAwaitedRequestAndReleasesItsRoutine) {
    // The sanitizer build's leak checker sees, too, that the routine's frame is released.
    auto world = std::make_unique<TestWorld>();
    net::WebRequest request = net::Get(server.Url("/late"));
    bool resumed = false;
    auto routine = [&]() -> Routine {
        (void)co_await request;
        resumed = true;
    };
    world->World().CreateObject("owner").AddComponent<NetFetcher>().StartRoutine(routine());
    world->Step();
    // Also shows that Get registered the request with this newer engine and not with the
    // fixture's.
    ASSERT_EQ(world->engine.Module<net::WebRequestModule>().ActiveCount(), 1u);
    world.reset();
    // The routine is released where it waits, without running on, even though its request gets a
    // final response.
    EXPECT_FALSE(resumed) << "a routine of a shut-down engine ran";
    EXPECT_TRUE(request.IsDone());
    EXPECT_EQ(request.Response().error, "the engine shut down");
}

TEST(WebRequestWithoutEngine, GetIsDoneAtOnceWithAConnectionError) {
    // A plain TEST is used because the fixture would start an engine. This stops the test if one
    // is still alive.
    ASSERT_EQ(Engine::TryGet(), nullptr);
    net::WebRequest request = net::Get("http://127.0.0.1:1/");
    EXPECT_TRUE(request.IsDone());
    EXPECT_EQ(request.Response().result, RequestResult::ConnectionError);
    EXPECT_EQ(request.Response().error, "no engine is running");
}

TEST(WebRequestWithoutEngine, EmptyHandleIsDone) {
    net::WebRequest request;
    // A handle without a request counts as done, so a loop that waits for it ends.
    EXPECT_TRUE(request.IsDone());
    EXPECT_EQ(request.Response().result, RequestResult::ConnectionError);
}
