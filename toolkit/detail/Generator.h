#pragma once
// Internal: the random generator toolkit value types draw from.
#include "platform/core/Random.h"

namespace DorvanTools::detail {

/// The current engine's generator, or a fixed process-wide one when no engine exists (value
/// types may be used outside a running engine).
engine::Random& Generator();

}  // namespace DorvanTools::detail
