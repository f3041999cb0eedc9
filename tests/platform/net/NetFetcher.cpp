/*
 * Holds the out-of-line type definition of the component declared in NetTestSupport.h.
 */
#include "platform/net/NetTestSupport.h"

namespace testing_support {
ENGINE_DEFINE_TYPE(NetFetcher)
}
