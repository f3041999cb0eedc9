// Drill: servers that misbehave. Every request to them ends within its time-out or its body
// limit with the result class a caller can act on, for the blocking request and the awaited one
// alike; nothing is kept beyond the limit.
#include <gtest/gtest.h>

#include "platform/net/HostileServer.h"
#include "platform/net/NetTestSupport.h"

using namespace engine;
using engine::net::RequestOptions;
using engine::net::RequestResult;
using testing_support::HostileServer;
using testing_support::NetFetcher;
using testing_support::StepUntil;
using testing_support::TestWorld;

namespace {

// Far above the 1000 bytes that /trickle promises, so that case has to end by its time-out, and
// far below what /huge-length announces.
constexpr std::size_t kCap = 64 * 1024;

struct HostileCase {
    const char* path;
    RequestResult result;
};

// The class follows from what ends the request: running out of time or a broken transfer is a
// ConnectionError, while a body over the limit or text that does not decode is a
// DataProcessingError.
const HostileCase kCases[] = {
    {"/silent", RequestResult::ConnectionError},
    {"/stall", RequestResult::ConnectionError},
    {"/trickle", RequestResult::ConnectionError},
    {"/reset", RequestResult::ConnectionError},
    {"/huge-length", RequestResult::DataProcessingError},
    {"/endless", RequestResult::DataProcessingError},
    {"/bad-chunks", RequestResult::ConnectionError},
    {"/loop", RequestResult::ProtocolError},
    {"/to-ftp", RequestResult::ConnectionError},
    {"/204", RequestResult::Success},
    {"/299", RequestResult::Success},
    {"/not-utf8", RequestResult::DataProcessingError},
};

RequestOptions Bounded() {
    RequestOptions options;
    // /trickle would need 200 seconds at one byte every 200 ms, so it is cut off long before its
    // body is complete.
    options.timeoutMs = 1000;
    options.maxBodyBytes = kCap;
    return options;
}

}  // namespace

TEST(HostileServerDrill, BlockingRequestsEndWithinTheirBoundsWithTheRightClass) {
    HostileServer server;
    for (const HostileCase& c : kCases) {
        SCOPED_TRACE(c.path);
        net::WebResponse r = net::GetBlocking(server.Url(c.path), Bounded());
        EXPECT_EQ(r.result, c.result) << net::ToString(r.result) << ": " << r.error;
        EXPECT_LE(r.bytes.size(), kCap);
        // The error text is filled exactly when the request failed, so either field can be used to
        // detect failure.
        EXPECT_EQ(r.error.empty(), c.result == RequestResult::Success) << r.error;
    }
}

TEST(HostileServerDrill, AwaitedRequestsEndWithinTheirBoundsWithTheRightClass) {
    HostileServer server;
    TestWorld w;
    for (const HostileCase& c : kCases) {
        SCOPED_TRACE(c.path);
        // A new component for each case starts with finished false; reusing one would let the wait
        // below end at once on the previous answer.
        auto& fetcher = w.World().CreateObject("fetcher").AddComponent<NetFetcher>();
        fetcher.Fetch(server.Url(c.path), Bounded());
        // Stops the test if the routine never finishes, since the response would not have been
        // filled in.
        ASSERT_TRUE(StepUntil(w, [&] { return fetcher.finished; }));
        EXPECT_EQ(fetcher.response.result, c.result) << fetcher.response.error;
        EXPECT_LE(fetcher.response.bytes.size(), kCap);
    }
}
