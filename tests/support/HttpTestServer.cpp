/*
 * Runs an HTTP server on a thread of its own, with handlers on a pool of workers, and opens bare
 * sockets for tests of refused or unanswered connections. Handlers that wait share one mutex and
 * condition variable with the test thread, which wakes them by queueing a reply or by releasing
 * them all. Routes are added first, then the accept loop starts; destruction releases the waiting
 * handlers before it stops the server.
 */
#include "support/HttpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

namespace testing_support {

HttpTestServer::HttpTestServer() {
    // A client that gave up closes its socket; writing the late answer must not kill the test.
    std::signal(SIGPIPE, SIG_IGN);
    // Enough threads for every connection a test holds open at once, and no idle keep-alive
    // connection holding one of them.
    m_server.new_task_queue = [] { return new httplib::ThreadPool(32); };
    m_server.set_keep_alive_max_count(1);
    // The port is fixed here, so URLs can be built before Start().
    m_port = m_server.bind_to_any_port("127.0.0.1");
    if (m_port <= 0) throw std::runtime_error("test server: no port on 127.0.0.1");
}

// Releasing first matters: a worker still waiting in a handler would hold up the shutdown until
// its 30 seconds ran out. The thread is joinable only if Start() ran.
HttpTestServer::~HttpTestServer() {
    Release();
    m_server.stop();
    if (m_thread.joinable()) m_thread.join();
}

void HttpTestServer::Get(const std::string& path, Handler handler) {
    // The counter sits behind a pointer so that its address holds while the map grows; the handler
    // uses it without touching the map.
    std::atomic<int>* hits = (m_hits[path] = std::make_unique<std::atomic<int>>(0)).get();
    m_server.Get(path,
                 [hits, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
                     // Counted before the handler runs, so a test can see that a held request has
                     // arrived.
                     hits->fetch_add(1);
                     handler(req, res);
                 });
}

void HttpTestServer::Start() {
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    // stop() only stops a running accept loop, so wait for it before anything may stop it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!m_server.is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
}

std::string HttpTestServer::HostAndPort() const { return "127.0.0.1:" + std::to_string(m_port); }

std::string HttpTestServer::Url(const std::string& path) const { return "http://" + HostAndPort() + path; }

int HttpTestServer::Hits(const std::string& path) const {
    // Looks up without inserting, so an unknown path gives 0 and the map stays unchanged.
    auto it = m_hits.find(path);
    return it == m_hits.end() ? 0 : it->second->load();
}

HttpTestServer::Handler HttpTestServer::Text(int status, std::string body, std::string type) {
    return [status, body = std::move(body), type = std::move(type)](const httplib::Request&,
                                                                    httplib::Response& res) {
        res.status = status;
        if (!body.empty()) res.set_content(body, type);
    };
}

HttpTestServer::Handler HttpTestServer::Held(Handler answer) {
    return [this, answer = std::move(answer)](const httplib::Request& req, httplib::Response& res) {
        {
            std::unique_lock lock(m_mutex);
            // Bounded only so that a broken test cannot hang the server's shutdown for ever.
            m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_released; });
        }
        // Runs outside the lock, so released requests can answer side by side and `answer` may
        // itself wait on this mutex.
        answer(req, res);
    };
}

HttpTestServer::Handler HttpTestServer::Scripted() {
    return [this](const httplib::Request&, httplib::Response& res) {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(30),
                           [this] { return m_released || !m_replies.empty(); });
        // Reached after a release or a timeout. Queued replies go out first: with two queued and
        // the server released, three requests get those two and then 503.
        if (m_replies.empty()) {
            res.status = 503;
            return;
        }
        ScriptedReply next = std::move(m_replies.front());
        m_replies.pop_front();
        res.status = next.status;
        if (!next.body.empty()) res.set_content(next.body, "text/html; charset=utf-8");
    };
}

void HttpTestServer::Reply(int status, std::string body) {
    {
        std::lock_guard lock(m_mutex);
        m_replies.push_back({status, std::move(body)});
    }
    // Wakes all, since held requests wait on the same condition: a single wake-up could go to one
    // of them and leave the scripted request asleep.
    m_changed.notify_all();
}

void HttpTestServer::Release() {
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
    }
    m_changed.notify_all();
}

namespace {
// Binds to loopback with port 0, left by the zeroed storage, so the system picks a free port,
// which getsockname then reads back. On failure it returns -1, keeps no socket open and leaves
// `*port` alone.
int BoundSocket(bool ipv6, int* port) {
    int fd = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (ipv6) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&storage);
        a->sin6_family = AF_INET6;
        a->sin6_addr = in6addr_loopback;
        length = sizeof *a;
    } else {
        auto* a = reinterpret_cast<sockaddr_in*>(&storage);
        a->sin_family = AF_INET;
        a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        length = sizeof *a;
    }
    if (::bind(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &length) != 0) {
        ::close(fd);
        return -1;
    }
    *port = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port
                       : reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
    return fd;
}
}  // namespace

RefusingPort::RefusingPort() {
    // Keeping the socket bound without listening reserves the port, so connections to it are
    // refused.
    m_fd = BoundSocket(false, &m_port);
    if (m_fd < 0) throw std::runtime_error("refusing port: cannot bind 127.0.0.1");
}

RefusingPort::~RefusingPort() { ::close(m_fd); }

ListeningPort::ListeningPort(bool ipv6) {
    int port = 0;
    m_fd = BoundSocket(ipv6, &port);
    // Failure does not throw, unlike RefusingPort: the port stays 0 and IsOpen() reports it, for
    // instance where ::1 is not available.
    if (m_fd >= 0 && ::listen(m_fd, 16) == 0) m_port = port;
}

ListeningPort::~ListeningPort() {
    // Tests the descriptor, not the port, since a socket whose listen failed still has to be
    // closed.
    if (m_fd >= 0) ::close(m_fd);
}

}  // namespace testing_support
