/*
 * Picks the random source afresh on each call.
 */
#include "toolkit/detail/Generator.h"

#include "platform/core/Engine.h"

namespace DorvanTools::detail {

engine::Random& Generator() {
    if (engine::Engine* e = engine::Engine::TryGet()) return e->GetRandom();
    // Constructed on the first call without an engine, then keeps its state.
    static engine::Random fallback;
    return fallback;
}

}  // namespace DorvanTools::detail
