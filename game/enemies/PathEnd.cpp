#include "game/enemies/PathEnd.h"

#include "game/enemies/EnemyChecks.h"
#include "game/enemies/EnemyStats.h"
#include "game/match/GameController.h"

namespace game {
using namespace engine;

ENGINE_DEFINE_TYPE(PathEnd)

void PathEnd::Describe(TypeBuilder<PathEnd>& t) { t.Check(&CheckGoal); }

void PathEnd::OnVolumeEnter(Collider& other) {
    EnemyStats* enemy = other.Owner().GetComponent<EnemyStats>();
    if (!enemy) return;
    if (GameController* controller = GameController::instance.Get()) controller->Damage(enemy->damage);
    // Run by the goal: the routine's first step removes the enemy in this frame.
    StartRoutine(enemy->Die(0, false));
}

}  // namespace game
