// The GET that a routine awaits: result classes, status, text and bytes.
#include <gtest/gtest.h>

#include "platform/net/LoopbackServer.h"
#include "platform/net/NetTestSupport.h"

using namespace engine;
using engine::net::RequestOptions;
using engine::net::RequestResult;
using testing_support::LoopbackServer;
using testing_support::NetFetcher;
using testing_support::RefusingPort;
using testing_support::StepUntil;
using testing_support::TestWorld;

namespace {

// Each test gets its own server and world. The world is declared last and so destroyed first,
// while the server is still running.
class WebRequestGet : public ::testing::Test {
protected:
    /// Awaits `url` in a routine on a new object and returns what the routine received.
    net::WebResponse Fetch(const std::string& url, RequestOptions options = {}) {
        auto& fetcher = w.World().CreateObject("fetcher").AddComponent<NetFetcher>();
        fetcher.Fetch(url, options);
        // A fatal assertion cannot be used in a function that returns a value, so a wait that runs
        // out is only recorded and the unfilled response is returned.
        EXPECT_TRUE(StepUntil(w, [&] { return fetcher.finished; })) << url;
        return fetcher.response;
    }

    LoopbackServer server;
    TestWorld w;
};

struct WebRequestCase {
    const char* path;
    RequestResult result;
    int status;
    const char* text;
};

// Makes the raw body comparable with a string literal, separately from the decoded text.
std::string Bytes(const net::WebResponse& r) { return std::string(r.bytes.begin(), r.bytes.end()); }

}  // namespace

// A redirect is followed and judged by where it ends: /redirect reports the 200 of /hello, not its
// own 302. Any of the listed 2xx codes is a success, and a 404 or 500 still delivers its body as
// text and bytes.
TEST_F(WebRequestGet, AnswersAreClassifiedByTheirFinalStatus) {
    const WebRequestCase cases[] = {
        {"/hello", RequestResult::Success, 200, "hello, loopback"},
        {"/empty", RequestResult::Success, 204, ""},
        {"/odd", RequestResult::Success, 299, "odd but fine"},
        {"/redirect", RequestResult::Success, 200, "hello, loopback"},
        {"/missing", RequestResult::ProtocolError, 404, "no such page"},
        {"/status/500", RequestResult::ProtocolError, 500, "server broke"},
    };
    for (const WebRequestCase& c : cases) {
        SCOPED_TRACE(c.path);
        net::WebResponse r = Fetch(server.Url(c.path));
        EXPECT_EQ(r.result, c.result) << r.error;
        EXPECT_EQ(r.statusCode, c.status);
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(Bytes(r), c.text);
        EXPECT_EQ(r.error.empty(), c.result == RequestResult::Success);
    }
}

TEST_F(WebRequestGet, EmptyAnswerOf204HasNoTextAndNoBytes) {
    net::WebResponse r = Fetch(server.Url("/empty"));
    EXPECT_TRUE(r.IsSuccess());
    EXPECT_TRUE(r.text.empty());
    EXPECT_TRUE(r.bytes.empty());
}

TEST_F(WebRequestGet, RefusedConnectionIsAConnectionErrorWithoutStatus) {
    RefusingPort refusing;
    net::WebResponse r = Fetch("http://127.0.0.1:" + std::to_string(refusing.Port()) + "/hello");
    EXPECT_EQ(r.result, RequestResult::ConnectionError);
    // Zero stands for no HTTP answer at all, which sets this case apart from an error status sent
    // by a server.
    EXPECT_EQ(r.statusCode, 0);
    EXPECT_FALSE(r.error.empty());
    EXPECT_TRUE(r.bytes.empty());
}

TEST_F(WebRequestGet, ServerAnsweringAfterTheTimeOutIsAConnectionError) {
    // Nothing here calls ReleaseLate(), so the server holds its answer back and the 200 ms limit
    // is what ends the request.
    net::WebResponse r = Fetch(server.Url("/late"), {.timeoutMs = 200});
    EXPECT_EQ(r.result, RequestResult::ConnectionError);
    EXPECT_EQ(r.statusCode, 0);
    EXPECT_TRUE(r.text.empty());
}

TEST_F(WebRequestGet, UrlsOutsideTheWebAreRefusedBeforeAnythingIsRead) {
    // The last URL is itself plain HTTP but redirects to a file: address, so the scheme has to be
    // checked again on redirects and not just on the URL passed in.
    for (const std::string& url :
         {std::string(""), std::string("file:///etc/hostname"),
          "ftp://127.0.0.1:" + std::to_string(server.Port()) + "/x", server.Url("/to-file")}) {
        SCOPED_TRACE(url);
        net::WebResponse r = Fetch(url);
        EXPECT_EQ(r.result, RequestResult::ConnectionError);
        EXPECT_TRUE(r.text.empty());
        EXPECT_FALSE(r.error.empty());
    }
}

// Decoding is on unless switched off. When it fails the transfer itself was fine, so the status
// and the untouched bytes remain available beside the error.
TEST_F(WebRequestGet, RandomBytesAskedForAsTextAreADataProcessingErrorThatKeepsTheBytes) {
    net::WebResponse r = Fetch(server.Url("/random"));
    EXPECT_EQ(r.result, RequestResult::DataProcessingError);
    EXPECT_EQ(r.statusCode, 200);
    EXPECT_TRUE(r.text.empty());
    EXPECT_EQ(r.bytes, LoopbackServer::RandomBytes());
    EXPECT_NE(r.error.find("UTF-8"), std::string::npos) << r.error;
}

TEST_F(WebRequestGet, RandomBytesAskedForAsBytesAreASuccess) {
    // Without decoding, the same body that fails as text is a success, and text stays empty rather
    // than holding raw bytes.
    net::WebResponse r = Fetch(server.Url("/random"), {.decodeText = false});
    EXPECT_EQ(r.result, RequestResult::Success);
    EXPECT_EQ(r.bytes, LoopbackServer::RandomBytes());
    EXPECT_TRUE(r.text.empty());
    EXPECT_EQ(r.contentType, "application/octet-stream");
}

TEST_F(WebRequestGet, TextIsDecodedByTheCharsetOfItsContentType) {
    EXPECT_EQ(Fetch(server.Url("/utf8")).text, LoopbackServer::kUtf8Text);
    net::WebResponse latin = Fetch(server.Url("/latin1"));
    EXPECT_TRUE(latin.IsSuccess()) << latin.error;
    // Byte E9 becomes the two-byte UTF-8 form C3 A9. Byte 80 becomes E2 82 AC, the euro sign,
    // which it is in windows-1252 but not in strict ISO-8859-1.
    EXPECT_EQ(latin.text, "caf\xC3\xA9 \xE2\x82\xAC");  // "café €"
    EXPECT_EQ(Bytes(latin), "caf\xE9 \x80");            // the bytes stay as sent

    net::WebResponse sjis = Fetch(server.Url("/sjis"));
    EXPECT_EQ(sjis.result, RequestResult::DataProcessingError);
    // The label was sent as Shift_JIS, but the error names the charset in lower case.
    EXPECT_NE(sjis.error.find("shift_jis"), std::string::npos) << sjis.error;
}

TEST_F(WebRequestGet, BodiesThatCannotBeProcessedAreDataProcessingErrors) {
    // Text decoding is off, so the failure can only come from unpacking the body.
    net::WebResponse gzip = Fetch(server.Url("/bad-gzip"), {.decodeText = false});
    EXPECT_EQ(gzip.result, RequestResult::DataProcessingError) << gzip.error;
    EXPECT_EQ(gzip.statusCode, 200);

    // The body has 1000 bytes; the first 100 are kept and the rest is dropped, so the limit is
    // exact and the result is still an error.
    net::WebResponse big = Fetch(server.Url("/big"), {.maxBodyBytes = 100});
    EXPECT_EQ(big.result, RequestResult::DataProcessingError) << big.error;
    EXPECT_EQ(big.bytes.size(), 100u);
    EXPECT_TRUE(big.text.empty());
}

TEST_F(WebRequestGet, RequestIsInProgressUntilAFrameRunsItsTransfer) {
    // No frame is stepped before the checks below, so they hold however fast the server answers.
    net::WebRequest request = net::Get(server.Url("/hello"));
    EXPECT_FALSE(request.IsDone());
    EXPECT_EQ(request.Response().result, RequestResult::InProgress);
    EXPECT_EQ(request.Url(), server.Url("/hello"));
    ASSERT_TRUE(StepUntil(w, [&] { return request.IsDone(); }));
    EXPECT_EQ(request.Response().text, "hello, loopback");
}

TEST_F(WebRequestGet, AwaitingRoutineResumesInTheFrameThatCompletesTheRequest) {
    auto& fetcher = w.World().CreateObject("fetcher").AddComponent<NetFetcher>();
    fetcher.Fetch(server.Url("/hello"));
    EXPECT_FALSE(fetcher.finished);  // ran up to its wait
    auto& net = w.engine.Module<net::WebRequestModule>();
    // Steps by hand instead of through StepUntil, because the active count is needed on both sides
    // of each step. The count of rounds bounds the wait to roughly 30 seconds if the request never
    // completes.
    for (int i = 0; i < 3000 && !fetcher.finished; ++i) {
        net.WaitForActivity(10);
        const std::size_t before = net.ActiveCount();
        w.Step();
        // The transfer completes in step 1 and the routine resumes in step 7 of the same frame.
        if (before == 1 && net.ActiveCount() == 0) {
            // A count falling from 1 to 0 marks the step that completed the transfer; a routine
            // resuming one frame later would fail here.
            EXPECT_TRUE(fetcher.finished);
        }
    }
    ASSERT_TRUE(fetcher.finished);
    // The loop ends right after the finishing step, so the current frame must be the one the
    // routine recorded.
    EXPECT_EQ(fetcher.finishedFrame, w.Time().FrameCount());
    EXPECT_EQ(fetcher.response.text, "hello, loopback");
}

TEST_F(WebRequestGet, AwaitingAFinishedRequestContinuesAtOnce) {
    net::WebRequest request = net::Get(server.Url("/hello"));
    ASSERT_TRUE(StepUntil(w, [&] { return request.IsDone(); }));
    bool resumed = false;
    net::WebResponse got;
    // The coroutine reaches its captures through the lambda object, so the lambda is kept in a
    // named local that outlives the routine. Calling a temporary lambda would leave them dangling
    // after a suspension.
    auto routine = [&]() -> Routine {
        got = co_await request;
        resumed = true;
    };
    auto& owner = w.World().CreateObject("owner").AddComponent<NetFetcher>();
    owner.StartRoutine(routine());
    // No frame is stepped after StartRoutine, so the routine must have run through its co_await
    // without suspending.
    EXPECT_TRUE(resumed);
    EXPECT_EQ(got.text, "hello, loopback");
    EXPECT_TRUE(request.IsDone());  // awaiting copies; the request keeps its response
    EXPECT_EQ(request.Response().text, "hello, loopback");
}

TEST_F(WebRequestGet, ManyRequestsAtOnceEachGetTheirOwnAnswer) {
    const WebRequestCase cases[] = {
        {"/hello", RequestResult::Success, 200, "hello, loopback"},
        {"/missing", RequestResult::ProtocolError, 404, "no such page"},
        {"/empty", RequestResult::Success, 204, ""},
        {"/odd", RequestResult::Success, 299, "odd but fine"},
    };
    std::vector<net::WebRequest> requests;
    // Twenty requests are started before any frame runs, so they are in flight together and
    // mixed-up answers would show.
    for (int round = 0; round < 5; ++round)
        for (const WebRequestCase& c : cases) requests.push_back(net::Get(server.Url(c.path)));
    ASSERT_TRUE(StepUntil(w, [&] {
        for (auto& r : requests)
            if (!r.IsDone()) return false;
        return true;
    }));
    for (std::size_t i = 0; i < requests.size(); ++i) {
        // Requests were queued in case order, round after round, so the index modulo the four
        // cases finds the expectation: request 5 is /missing again. The divisor must change along
        // with the table.
        const WebRequestCase& c = cases[i % 4];
        const net::WebResponse& r = requests[i].Response();
        EXPECT_EQ(r.result, c.result) << c.path;
        EXPECT_EQ(r.statusCode, c.status) << c.path;
        EXPECT_EQ(r.text, c.text) << c.path;
    }
}
