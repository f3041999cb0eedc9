#pragma once
// The one HTTP server of the tests: 127.0.0.1 on a free port, with routes the test sets up,
// answered on the server's own threads; ports that refuse or only listen; frame stepping that
// waits for the network. LoopbackServer (tests/platform/net) is this server with fixed routes.
//
//   HttpTestServer server;
//   server.Get("/page", HttpTestServer::Text(200, "hello"));
//   server.Get("/slow", server.Held(HttpTestServer::Text(200, "late")));  // waits for Release()
//   server.Start();
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/net/Net.h"
#include "support/TestWorld.h"

namespace testing_support {

class HttpTestServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    HttpTestServer();
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    /// Adds a route; every request to it is counted. Before Start only.
    void Get(const std::string& path, Handler handler);
    /// Starts answering; returns once the accept loop runs.
    void Start();

    int Port() const { return m_port; }
    /// "127.0.0.1:<port>"
    std::string HostAndPort() const;
    /// "http://127.0.0.1:<port><path>"
    std::string Url(const std::string& path) const;
    /// Requests that reached `path` so far (any thread).
    int Hits(const std::string& path) const;

    /// Answers with `status`, and `body` as UTF-8 text (no body for an empty one).
    static Handler Text(int status, std::string body, std::string type = "text/plain; charset=utf-8");
    /// A handler that holds its request until Release() (or the server stops), then answers.
    Handler Held(Handler answer);
    /// A route whose answers the test hands out one by one with Reply(): each request waits for
    /// the next reply; after Release() requests answer 503 at once.
    Handler Scripted();
    /// Queues the next answer of the Scripted() routes.
    void Reply(int status, std::string body);
    /// Lets every held and scripted request answer, now and later.
    void Release();

private:
    struct ScriptedReply {
        int status;
        std::string body;
    };

    httplib::Server m_server;
    std::thread m_thread;
    int m_port = -1;
    std::map<std::string, std::unique_ptr<std::atomic<int>>> m_hits;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_released = false;
    std::deque<ScriptedReply> m_replies;
};

/// A TCP port on 127.0.0.1 that refuses connections: bound, never listening, for its lifetime.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    int Port() const { return m_port; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

/// A TCP port on 127.0.0.1 (or ::1) that accepts connections into its backlog, for its lifetime.
class ListeningPort {
public:
    explicit ListeningPort(bool ipv6 = false);
    ~ListeningPort();
    ListeningPort(const ListeningPort&) = delete;
    ListeningPort& operator=(const ListeningPort&) = delete;
    bool IsOpen() const { return m_port != 0; }
    int Port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

/// Collects results that another thread reports, and lets the test wait for each in turn.
template <class T>
class Reports {
public:
    /// A callable for the reporting thread.
    std::function<void(T)> Sink() {
        return [this](T value) {
            // Notified under the lock: once the waiter has the value, the reporter is done with
            // this object, which may then go.
            std::lock_guard lock(m_mutex);
            m_values.push_back(value);
            m_arrived.notify_all();
        };
    }
    /// Waits for the next report not yet taken; false when none came within a generous limit
    /// (a broken test fails instead of hanging).
    bool Next(T& value) {
        std::unique_lock lock(m_mutex);
        if (!m_arrived.wait_for(lock, std::chrono::seconds(30), [this] { return m_taken < m_values.size(); }))
            return false;
        value = m_values[m_taken++];
        return true;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<T> m_values;
    std::size_t m_taken = 0;
};

/// Runs frames until `done()` holds or `maxFrames` ran; before each frame it waits up to 10 ms
/// for activity of the engine's web requests, so frames do not race ahead of the server.
inline bool StepUntil(TestWorld& w, const std::function<bool()>& done, int maxFrames = 3000) {
    auto& net = w.engine.Module<engine::net::WebRequestModule>();
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        net.WaitForActivity(10);
        w.Step();
    }
    return done();
}

/// Runs frames until `done()` holds, for work on threads the engine does not know of (a ping):
/// the cap is a generous stretch of real time, not a number of frames, since frames may run far
/// faster than another thread is scheduled. True when done.
inline bool StepUntilWithin(TestWorld& w, const std::function<bool()>& done,
                            std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::yield();
        w.Step();
    }
    return done();
}

}  // namespace testing_support
