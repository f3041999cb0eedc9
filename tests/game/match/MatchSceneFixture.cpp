/*
 * Applies the engine's type-definition macro to StandInEnemy inside match_test.
 */
#include "MatchScene.h"

namespace match_test {
ENGINE_DEFINE_TYPE(StandInEnemy)
}
