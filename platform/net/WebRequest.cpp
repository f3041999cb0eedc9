/*
 * Runs HTTP requests side by side on one libcurl multi handle, advanced a step at a time by Poll.
 * Each WebRequest shares a State with the module: Start creates it, Poll fills its response and
 * sets `done`, and a waiting coroutine resumes once it sees that flag. The module refers to the
 * State weakly, so dropping the last handle or calling Abort makes the next Poll drop the
 * transfer. No lock guards the states or the transfer list, so these calls must not run
 * concurrently.
 */
#include "platform/net/WebRequest.h"

#include <curl/curl.h>

#include "platform/core/Log.h"
#include "platform/image/ImageDecode.h"
#include "platform/image/Texture.h"
#include "platform/net/HttpTransfer.h"

namespace engine::net {

struct WebRequest::State {
    std::string url;
    WebResponse response;
    bool done = false;

    // Replaces the whole response, so no partial status or body remains beside the error; `url` is
    // kept.
    void Fail(std::string error) {
        response = WebResponse{};
        response.result = RequestResult::ConnectionError;
        response.error = std::move(error);
        done = true;
    }
};

// Held by unique_ptr in the module's list: libcurl stores pointers into `http`, and erasing from
// the list must not move it.
struct WebRequestModule::Transfer {
    Transfer(const std::string& url, const RequestOptions& options, bool texture)
        : http(url, options), texture(texture) {}

    // The module never keeps a request alive: when the last handle goes, the transfer goes.
    std::weak_ptr<WebRequest::State> owner;
    detail::HttpTransfer http;
    bool texture;
};

namespace {
CURLM* Multi(void* p) { return static_cast<CURLM*>(p); }
}  // namespace

// --- WebRequest ----------------------------------------------------------------------------

WebRequest::WebRequest() : m_state(std::make_shared<State>()) { m_state->Fail("no request was started"); }

namespace {
WebRequest StartOnCurrentEngine(std::string url, RequestOptions options, bool texture) {
    Engine* engine = Engine::TryGet();
    // Without an engine the caller still gets a usable request, already done, with the reason in
    // its response.
    if (!engine) return WebRequest::Failed(std::move(url), "no engine is running");
    return engine->Module<WebRequestModule>().Start(std::move(url), options, texture);
}
}  // namespace

WebRequest WebRequest::Failed(std::string url, const std::string& reason) {
    WebRequest r;
    r.m_state->url = std::move(url);
    r.m_state->Fail(reason);
    return r;
}

WebRequest WebRequest::Get(std::string url, RequestOptions options) {
    return StartOnCurrentEngine(std::move(url), options, false);
}

WebRequest WebRequest::GetTexture(std::string url, RequestOptions options) {
    // Image bytes are not text: strict decoding would turn a good answer into a
    // DataProcessingError before the image is read.
    options.decodeText = false;
    return StartOnCurrentEngine(std::move(url), options, true);
}

const std::string& WebRequest::Url() const { return m_state->url; }
bool WebRequest::IsDone() const { return m_state->done; }
const WebResponse& WebRequest::Response() const { return m_state->response; }

void WebRequest::Abort() {
    // Only marks the state; the transfer leaves libcurl at the next Poll. A finished request keeps
    // its response.
    if (!m_state->done) m_state->Fail("aborted");
}

void WebRequest::await_suspend(std::coroutine_handle<> h) const {
    // A strong reference in the condition would keep the request alive while it waits. If the
    // state is gone the condition is true, so the coroutine is not left waiting forever.
    std::weak_ptr<State> weak = m_state;
    engine::detail::SuspendCurrent(h, WaitKind::Until, 0, [weak] {
        auto s = weak.lock();
        return !s || s->done;
    });
}

// --- WebRequestModule ----------------------------------------------------------------------

WebRequestModule::WebRequestModule(Engine& engine) {
    (void)engine;
    detail::EnsureCurl();
    m_multi = curl_multi_init();
    if (!m_multi) {
        log::Error("Web requests: libcurl could not create its transfer set; every request will fail");
        return;
    }
    // Like a browser: a few connections per host, the other requests queue behind them, so a
    // burst of requests does not overrun a small server's accept queue.
    curl_multi_setopt(Multi(m_multi), CURLMOPT_MAX_HOST_CONNECTIONS, 6L);
}

WebRequestModule::~WebRequestModule() {
    // Request handles can outlive the module, so unfinished states are failed here rather than
    // staying undone forever.
    for (auto& t : m_transfers)
        if (auto s = t->owner.lock(); s && !s->done) s->Fail("the engine shut down");
    while (!m_transfers.empty()) Remove(m_transfers.size() - 1);
    // Comes after the removals: libcurl wants the easy handles detached and cleaned up before
    // their multi handle.
    if (m_multi) curl_multi_cleanup(Multi(m_multi));
}

WebRequest WebRequestModule::Start(std::string url, RequestOptions options, bool texture) {
    auto state = std::make_shared<WebRequest::State>();
    state->url = url;
    auto transfer = std::make_unique<Transfer>(url, options, texture);
    CURL* easy = transfer->http.Handle();
    if (!easy || !m_multi) {
        // Finish supplies the result class and an error text; a missing multi handle then replaces
        // the text with its own.
        transfer->http.Finish(CURLE_FAILED_INIT, state->response);
        if (!m_multi) state->response.error = "no transfer set";
        state->done = true;
        return WebRequest(state);
    }
    if (CURLMcode code = curl_multi_add_handle(Multi(m_multi), easy); code != CURLM_OK) {
        state->Fail(curl_multi_strerror(code));
        // `transfer` goes out of scope here and frees its easy handle.
        return WebRequest(state);
    }
    transfer->owner = state;
    // Nothing is sent yet; the transfer starts when Poll next drives the multi handle.
    m_transfers.push_back(std::move(transfer));
    return WebRequest(state);
}

void WebRequestModule::Remove(std::size_t index) {
    // Detach first: erasing destroys the HttpTransfer, which cleans up the easy handle. Later
    // entries move down by one index.
    curl_multi_remove_handle(Multi(m_multi), m_transfers[index]->http.Handle());
    m_transfers.erase(m_transfers.begin() + static_cast<std::ptrdiff_t>(index));
}

void WebRequestModule::Poll() {
    // Requests that nobody holds any more, or that were aborted, stop here.
    for (std::size_t i = m_transfers.size(); i-- > 0;) {
        // Going from the back, a removal shifts only entries that were already visited.
        auto s = m_transfers[i]->owner.lock();
        if (!s || s->done) Remove(i);
    }
    if (m_transfers.empty()) return;

    int running = 0;
    curl_multi_perform(Multi(m_multi), &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(Multi(m_multi), &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* easy = msg->easy_handle;  // the message dies with the handle: copy it out first
        const CURLcode code = msg->data.result;
        std::size_t i = 0;
        while (i < m_transfers.size() && m_transfers[i]->http.Handle() != easy) ++i;
        if (i == m_transfers.size()) continue;
        Transfer& t = *m_transfers[i];
        // The lock keeps the state alive while the response is built, and the `done` test keeps an
        // earlier outcome from being overwritten.
        if (auto s = t.owner.lock(); s && !s->done) {
            t.http.Finish(code, s->response);
            if (t.texture && s->response.IsSuccess()) {
                auto texture = std::make_shared<Texture>();
                texture->SetName(s->url);
                if (LoadImage(*texture, s->response.bytes)) {
                    s->response.texture = std::move(texture);
                } else {
                    // Overrides the HTTP success; the status code and the raw bytes stay
                    // available.
                    s->response.result = RequestResult::DataProcessingError;
                    s->response.error = "body is not a PNG or JPEG image";
                }
            }
            // Set last, so that whoever sees it finds the response and texture complete.
            s->done = true;
        }
        // Ends the life of `t` and `easy`, so neither may be used after this; the loop then
        // fetches the next message.
        Remove(i);
    }
}

void WebRequestModule::WaitForActivity(int maxMs) {
    // With no transfers, curl_multi_poll would sleep for the full maxMs, so return at once.
    if (m_transfers.empty() || !m_multi || maxMs <= 0) return;
    // Only waits for socket activity or the time limit; results are collected by the next Poll.
    curl_multi_poll(Multi(m_multi), nullptr, 0, maxMs, nullptr);
}

}  // namespace engine::net
