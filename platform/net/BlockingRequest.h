#pragma once
// HTTP GET that blocks the calling thread, for worker threads:
//
//   net::WebResponse r = net::GetBlocking(url, {.timeoutMs = 5000});
//   if (r.statusCode >= 200 && r.statusCode <= 298) first = r.Body().Read(80);
#include <string>

#include "platform/net/WebResponse.h"

namespace engine::net {

/// Sends a GET and waits for the whole answer, at most `options.timeoutMs` (none when 0 or
/// less). Any thread; needs no engine. `statusCode` is 0 when no answer arrived (refused,
/// time-out, name resolution, ...), with result ConnectionError. Texture decoding is not offered
/// here (textures are main-thread objects): decode `bytes` on the main thread.
WebResponse GetBlocking(const std::string& url, const RequestOptions& options = {});

}  // namespace engine::net
