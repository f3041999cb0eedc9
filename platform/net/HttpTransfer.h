#pragma once
// Internal: one libcurl transfer, set up and read out the same way for the awaitable request
// and the blocking one.
#include <curl/curl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/WebResponse.h"

namespace engine::net::detail {

/// libcurl's global set-up, done once for the process; safe from any thread.
void EnsureCurl();

class HttpTransfer {
public:
    HttpTransfer(const std::string& url, const RequestOptions& options);
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    /// The easy handle; null when it could not be made (Finish then reports that).
    CURL* Handle() const { return m_easy; }
    /// Fills `out` from how the transfer ended (`code` from libcurl) and the received body.
    void Finish(CURLcode code, WebResponse& out);

private:
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);

    CURL* m_easy = nullptr;
    RequestOptions m_options;
    std::vector<std::uint8_t> m_body;
    bool m_overflow = false;
    char m_error[CURL_ERROR_SIZE] = {};
};

}  // namespace engine::net::detail
