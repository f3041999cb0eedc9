/*
 * Sets up one libcurl GET, collects its body and turns the outcome into a WebResponse. The
 * constructor configures the handle, the owner of the object drives it, OnBody gathers bytes
 * during the run, and Finish reads everything out afterwards. libcurl keeps pointers to this
 * object and its error buffer, so the object must stay at one address while the handle lives.
 */
#include "platform/net/HttpTransfer.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "platform/core/Identity.h"
#include "platform/net/TextDecode.h"

namespace engine::net::detail {
namespace {
// Written once inside call_once, so a thread returning from EnsureCurl can read it without a lock.
bool g_curlReady = false;
}

void EnsureCurl() {
    static std::once_flag once;
    std::call_once(once, [] { g_curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
}

HttpTransfer::HttpTransfer(const std::string& url, const RequestOptions& options) : m_options(options) {
    EnsureCurl();
    // This return and the next leave m_easy null, which Finish reports as a ConnectionError.
    if (!g_curlReady) return;
    m_easy = curl_easy_init();
    if (!m_easy) return;
    curl_easy_setopt(m_easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(m_easy, CURLOPT_HTTPGET, 1L);
    // No signals: transfers run on worker threads too, and time-outs must not use alarms.
    curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
    // Only the web: a URL from a server or a data file must not read local files or speak
    // other protocols, neither at first nor through a redirect.
    curl_easy_setopt(m_easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(m_easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(m_easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(m_easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(m_easy, CURLOPT_ACCEPT_ENCODING, "");               // every encoding libcurl can undo
    const std::string userAgent = ProductIdentity::Current().userAgent;  // libcurl copies it
    curl_easy_setopt(m_easy, CURLOPT_USERAGENT, userAgent.c_str());
    curl_easy_setopt(m_easy, CURLOPT_ERRORBUFFER, m_error);
    curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &HttpTransfer::OnBody);
    curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, this);
    if (options.timeoutMs > 0)
        curl_easy_setopt(m_easy, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeoutMs));
}

HttpTransfer::~HttpTransfer() {
    if (m_easy) curl_easy_cleanup(m_easy);
}

// Receives the body after libcurl has undone the content encoding, so maxBodyBytes limits the
// unpacked size.
std::size_t HttpTransfer::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto& t = *static_cast<HttpTransfer*>(self);
    const std::size_t n = size * count;
    // The min keeps the unsigned subtraction from wrapping. With a limit of 10 and 8 bytes stored,
    // room is 2: a piece of 5 adds 2 bytes and stops the transfer.
    const std::size_t room = t.m_options.maxBodyBytes - std::min(t.m_options.maxBodyBytes, t.m_body.size());
    if (n > room) {
        t.m_body.insert(t.m_body.end(), data, data + room);
        t.m_overflow = true;
        return 0;  // any other count than n makes libcurl stop with CURLE_WRITE_ERROR
    }
    t.m_body.insert(t.m_body.end(), data, data + n);
    return n;
}

void HttpTransfer::Finish(CURLcode code, WebResponse& out) {
    out = WebResponse{};
    if (!m_easy) {
        out.result = RequestResult::ConnectionError;
        out.error = g_curlReady ? "could not create a transfer" : "libcurl could not be initialised";
        return;
    }
    long status = 0;
    curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &status);
    out.statusCode = static_cast<int>(status);
    char* contentType = nullptr;
    // The string belongs to the handle, so it is copied before the handle is cleaned up.
    if (curl_easy_getinfo(m_easy, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType)
        out.contentType = contentType;
    out.bytes = std::move(m_body);
    // A moved-from vector has an unspecified content; this makes it empty.
    m_body.clear();

    const std::string curlText = m_error[0] ? std::string(m_error) : std::string(curl_easy_strerror(code));
    // Tested before `code`, because the stop in OnBody arrives as CURLE_WRITE_ERROR and the switch
    // would class it as a ConnectionError.
    if (m_overflow) {
        out.result = RequestResult::DataProcessingError;
        out.error = "body larger than " + std::to_string(m_options.maxBodyBytes) + " bytes";
        return;
    }
    switch (code) {
        case CURLE_OK: break;
        case CURLE_BAD_CONTENT_ENCODING:
            out.result = RequestResult::DataProcessingError;
            out.error = "broken content encoding: " + curlText;
            return;
        case CURLE_TOO_MANY_REDIRECTS:
            out.result = RequestResult::ProtocolError;
            out.error = curlText;
            return;
        // Time-outs land here too; a status and partial bytes received before the failure stay in
        // `out`.
        default:
            out.result = RequestResult::ConnectionError;
            out.error = curlText;
            return;
    }

    // A 404 becomes a ProtocolError, yet its body remains in `bytes` and is still decoded below.
    const bool success = out.statusCode >= 200 && out.statusCode <= 299;
    out.result = success ? RequestResult::Success : RequestResult::ProtocolError;
    if (!success) out.error = "HTTP status " + std::to_string(out.statusCode);
    if (!m_options.decodeText) return;

    std::string label;
    const Charset charset = CharsetOf(out.contentType, &label);
    if (auto text = DecodeText(out.bytes, charset)) {
        out.text = std::move(*text);
    } else if (success) {
        // An error status keeps its class; only a successful answer turns into a data error.
        out.result = RequestResult::DataProcessingError;
        out.error = charset == Charset::Unsupported ? "body text in an unsupported charset '" + label + "'"
                                                    : "body is not valid UTF-8 text";
    }
}

}  // namespace engine::net::detail
