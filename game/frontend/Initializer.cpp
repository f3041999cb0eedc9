/*
 * Starts the ads first and then asks for the next scene, all in one start hook.
 */
#include "game/frontend/Initializer.h"

#include "game/ads/AdsManager.h"

namespace game {

ENGINE_DEFINE_TYPE(Initializer)

void Initializer::Describe(engine::TypeBuilder<Initializer>&) {}

void Initializer::OnStart() {
    AdsManager::Initialize();
    Owner().GetWorld().GetEngine().GetScenes().Load(kNextBuildIndex);
}

}  // namespace game
