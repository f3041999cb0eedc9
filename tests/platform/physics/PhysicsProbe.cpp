/*
 * Holds the one journal that all probes write to and empties it by swapping.
 */
#include "PhysicsProbe.h"

namespace physics_test {

ENGINE_DEFINE_TYPE(Probe)

std::vector<std::string>& Probe::Journal() {
    static std::vector<std::string> journal;
    return journal;
}

std::vector<std::string> Probe::Take() {
    std::vector<std::string> j;
    j.swap(Journal());
    return j;
}

}  // namespace physics_test
