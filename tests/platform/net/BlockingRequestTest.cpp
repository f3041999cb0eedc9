// The blocking GET, called from worker threads.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "platform/net/LoopbackServer.h"
#include "platform/net/Net.h"

using namespace engine;
using engine::net::RequestOptions;
using engine::net::RequestResult;
using testing_support::LoopbackServer;
using testing_support::RefusingPort;

namespace {

// Runs the request on a thread of its own and blocks the test until it ends. The URL and options
// are captured by value, so the worker holds no reference to the caller's arguments.
net::WebResponse OnWorker(const std::string& url, RequestOptions options = {}) {
    return std::async(std::launch::async, [url, options] { return net::GetBlocking(url, options); }).get();
}

struct Case {
    const char* path;
    int status;
    RequestResult result;
    std::u16string first80;
};

class BlockingRequest : public ::testing::Test {
protected:
    LoopbackServer server;
};

}  // namespace

TEST_F(BlockingRequest, StatusAndTextOfEachAnswer) {
    // The bodies are shorter than 80 characters, so one read takes the whole text. 299 counts as
    // success like any other 2xx status, and the body of a 404 stays readable although the result
    // is an error.
    const Case cases[] = {
        {"/hello", 200, RequestResult::Success, u"hello, loopback"},
        {"/empty", 204, RequestResult::Success, u""},
        {"/odd", 299, RequestResult::Success, u"odd but fine"},
        {"/missing", 404, RequestResult::ProtocolError, u"no such page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        net::WebResponse r = OnWorker(server.Url(c.path), {.timeoutMs = 5000});
        EXPECT_EQ(r.statusCode, c.status);
        EXPECT_EQ(r.result, c.result);
        net::BodyReader body = r.Body();
        EXPECT_EQ(body.Read(80), c.first80);
        EXPECT_TRUE(body.AtEnd());
        // Reading past the end gives an empty string and is no failure.
        EXPECT_EQ(body.Read(80), u"");
    }
}

TEST_F(BlockingRequest, NoAnswerWithinTheTimeOutGivesStatusZero) {
    // The server holds this answer back until it is released, which its destructor does, so the
    // 200 ms run out first. Status 0 means that no answer arrived.
    net::WebResponse r = OnWorker(server.Url("/late"), {.timeoutMs = 200});
    EXPECT_EQ(r.statusCode, 0);
    EXPECT_EQ(r.result, RequestResult::ConnectionError);
    EXPECT_EQ(r.Body().Read(80), u"");
}

TEST_F(BlockingRequest, RefusedConnectionGivesStatusZero) {
    // This port is bound but not listening. The object must outlive the request, since it keeps
    // another process from taking the port.
    RefusingPort refusing;
    net::WebResponse r =
        OnWorker("http://127.0.0.1:" + std::to_string(refusing.Port()) + "/", {.timeoutMs = 5000});
    EXPECT_EQ(r.statusCode, 0);
    EXPECT_EQ(r.result, RequestResult::ConnectionError);
}

TEST_F(BlockingRequest, ReaderHandsOutTheTextInPiecesOfUtf16Characters) {
    net::WebResponse r = OnWorker(server.Url("/utf8"), {.timeoutMs = 5000});
    net::BodyReader body = r.Body();
    // Each read continues where the last one stopped, and sizes count UTF-16 units: the first five
    // take seven bytes of UTF-8. A new reader from r.Body() starts again at the beginning.
    EXPECT_EQ(body.Read(5), u"gr\u00F6\u00DFe");
    EXPECT_EQ(body.Read(3), u" \u2713 ");
    EXPECT_EQ(body.Read(2), u"\U0001F600");  // one code point beyond 16 bits is two characters
    EXPECT_EQ(body.Read(100), u" end");
    EXPECT_EQ(net::ToUtf8(r.Body().Read(1000)), LoopbackServer::kUtf8Text);
}

TEST_F(BlockingRequest, RandomBytesReadAsReplacementCharactersWithoutFailingTheRead) {
    net::WebResponse r = OnWorker(server.Url("/random"), {.timeoutMs = 5000});
    EXPECT_EQ(r.statusCode, 200);
    std::u16string first = r.Body().Read(80);
    ASSERT_EQ(first.size(), 80u);
    // The served bytes start with 0xFF, which cannot occur in UTF-8, so the first character is
    // known even though the rest is random.
    EXPECT_EQ(first[0], u'\uFFFD');
}

TEST_F(BlockingRequest, ConcurrentWorkersEachGetTheirOwnAnswer) {
    const char* paths[] = {"/hello", "/missing", "/odd", "/empty"};
    const int expected[] = {200, 404, 299, 204};
    std::vector<std::future<std::vector<int>>> workers;
    // Each worker starts one path further on: worker 1 asks for /missing, /odd, /empty and /hello.
    // Different statuses are thus in flight together, and a swapped answer would show.
    for (int worker = 0; worker < 4; ++worker) {
        // The worker number is copied because the loop changes it. The server and paths can be
        // referenced, as the futures are waited for before they go out of scope.
        workers.push_back(std::async(std::launch::async, [&, worker] {
            std::vector<int> statuses;
            for (int i = 0; i < 4; ++i)
                statuses.push_back(
                    net::GetBlocking(server.Url(paths[(worker + i) % 4]), {.timeoutMs = 5000}).statusCode);
            return statuses;
        }));
    }
    for (int worker = 0; worker < 4; ++worker) {
        std::vector<int> statuses = workers[worker].get();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(statuses[i], expected[(worker + i) % 4]) << paths[(worker + i) % 4];
    }
}
