/*
 * Runs one HttpTransfer to its end on the calling thread; without a handle, CURLE_FAILED_INIT
 * stands in so that Finish still fills the response.
 */
#include "platform/net/BlockingRequest.h"

#include "platform/net/HttpTransfer.h"

namespace engine::net {

WebResponse GetBlocking(const std::string& url, const RequestOptions& options) {
    detail::HttpTransfer transfer(url, options);
    WebResponse response;
    const CURLcode code = transfer.Handle() ? curl_easy_perform(transfer.Handle()) : CURLE_FAILED_INIT;
    transfer.Finish(code, response);
    return response;
}

}  // namespace engine::net
