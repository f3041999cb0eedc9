#pragma once
// A server on 127.0.0.1 that misbehaves on purpose, one way per path, for the hostile-server
// drill. Plain sockets (an HTTP library would refuse to send most of this):
//
//   /silent          reads the request and never answers
//   /stall           sends the headers of a 100-byte body, then nothing
//   /trickle         a 1000-byte body, one byte every 200 ms
//   /reset           half of a 1000-byte body, then a connection reset
//   /huge-length     Content-Length: 2147483648 and no body
//   /endless         a chunked body that never ends
//   /bad-chunks      a chunked body whose chunk size is not a number
//   /loop            302 to itself
//   /to-ftp          302 to an ftp:// address
//   /204, /299       those statuses, 204 with no body
//   /not-utf8        200 text/plain; charset=utf-8 whose bytes are not UTF-8
// Every connection is closed when the server stops.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class HostileServer {
public:
    HostileServer();
    ~HostileServer();
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    /// "http://127.0.0.1:<port><path>"
    std::string Url(const std::string& path) const;
    /// "127.0.0.1:<port>"
    std::string HostAndPort() const { return "127.0.0.1:" + std::to_string(m_port); }
    /// From now on every request, whatever its path, gets the behaviour of `path` (for clients
    /// whose path is fixed, like the time service's).
    void ServeEveryPathAs(const std::string& path) {
        std::lock_guard lock(m_mutex);
        m_everyPath = path;
    }

private:
    void AcceptLoop();
    void Serve(int fd);
    /// Waits up to `ms` or until the server stops; false once it stops.
    bool Pause(int ms);

    int m_listen = -1;
    int m_port = 0;
    int m_wake[2] = {-1, -1};  // written to when the server stops
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<std::thread> m_connections;
    std::vector<int> m_fds;
    std::string m_everyPath;  // guarded by m_mutex
};

}  // namespace testing_support
