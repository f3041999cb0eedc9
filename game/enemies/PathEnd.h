#pragma once
// The goal: an enemy whose root collider enters this trigger volume costs the base its damage
// and dies without reward. The sensor child of an enemy carries no EnemyStats and is ignored.
#include "platform/core/Core.h"
#include "platform/physics/Physics.h"

namespace game {

class PathEnd : public engine::Component {
    ENGINE_COMPONENT(PathEnd, engine::Component)
public:
    void OnVolumeEnter(engine::Collider& other) override;

    static void Describe(engine::TypeBuilder<PathEnd>& t);
};

}  // namespace game
