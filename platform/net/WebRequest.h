#pragma once
// HTTP GET that a routine awaits:
//
//   Routine Loader::Fetch() {
//       net::WebResponse r = co_await net::Get("http://example.test/data.json");
//       if (r.IsSuccess()) Use(r.text);
//   }
//
// The transfer runs inside the engine (the WebRequestModule drives it without blocking, in
// step 1 of each frame) and its result is filled in on the main thread; an awaiting routine
// resumes in step 7. A request lives as long as some WebRequest copy holds it: once none does
// (the awaiting routine was stopped, or its object destroyed) the transfer is cancelled in the
// next frame. When the engine shuts down, transfers still running end as connection errors.
#include <coroutine>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Routine.h"
#include "platform/net/WebResponse.h"

namespace engine::net {

/// Handle to one GET; copies share it. Dropping the last copy cancels the transfer. Main
/// thread only.
class WebRequest {
public:
    /// An empty handle: done, with a connection error.
    WebRequest();

    /// Starts a GET on the current engine. Without an engine the request is done at once with
    /// a connection error.
    [[nodiscard]] static WebRequest Get(std::string url, RequestOptions options = {});
    /// Starts a GET whose body is decoded (PNG or JPEG) into `WebResponse::texture`; a body
    /// that is not such an image is a DataProcessingError. Text is not decoded.
    [[nodiscard]] static WebRequest GetTexture(std::string url, RequestOptions options = {});
    /// A request that is done at once with a connection error for `reason`.
    [[nodiscard]] static WebRequest Failed(std::string url, const std::string& reason);

    const std::string& Url() const;
    bool IsDone() const;
    /// The response so far: result InProgress until done.
    const WebResponse& Response() const;
    /// Cancels a running request: it is done at once, with a connection error "aborted".
    void Abort();

    /// Awaiting gives a copy of the response (so that no reference outlives the request).
    bool await_ready() const noexcept { return IsDone(); }
    void await_suspend(std::coroutine_handle<> h) const;
    WebResponse await_resume() const { return Response(); }

    struct State;

private:
    friend class WebRequestModule;
    explicit WebRequest(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    std::shared_ptr<State> m_state;
};

/// Starts a GET; see WebRequest::Get.
[[nodiscard]] inline WebRequest Get(std::string url, RequestOptions options = {}) {
    return WebRequest::Get(std::move(url), options);
}
/// Starts a texture download; see WebRequest::GetTexture.
[[nodiscard]] inline WebRequest GetTexture(std::string url, RequestOptions options = {}) {
    return WebRequest::GetTexture(std::move(url), options);
}

/// The engine module that runs the transfers of WebRequest (one libcurl multi handle).
class WebRequestModule : public EngineModule {
public:
    explicit WebRequestModule(Engine& engine);
    ~WebRequestModule() override;

    /// Advances every transfer and completes those that ended (frame step 1).
    void ReadInput() override { Poll(); }
    void Poll();
    /// Blocks up to `maxMs` until a transfer has something to do (data, a time-out due);
    /// returns at once when none runs. For headless loops and tests, never for the game's frame.
    void WaitForActivity(int maxMs);
    /// Transfers still held by the module (running, or to be dropped in the next poll).
    std::size_t ActiveCount() const { return m_transfers.size(); }

    WebRequest Start(std::string url, RequestOptions options, bool texture);

private:
    struct Transfer;
    void Remove(std::size_t index);

    void* m_multi = nullptr;  // CURLM*
    std::vector<std::unique_ptr<Transfer>> m_transfers;
};

}  // namespace engine::net
