#include "platform/core/Identity.h"

#include <mutex>

namespace engine {
namespace {
// Process-wide because the data folder, the user agent and the ping payload are read where no
// engine is at hand (worker threads, the store opened before an engine); guarded for those threads.
std::mutex g_identityMutex;
ProductIdentity g_identity;
}  // namespace

ProductIdentity ProductIdentity::Current() {
    std::lock_guard lock(g_identityMutex);
    return g_identity;
}

void ProductIdentity::Install(ProductIdentity identity) {
    std::lock_guard lock(g_identityMutex);
    g_identity = std::move(identity);
}

}  // namespace engine
