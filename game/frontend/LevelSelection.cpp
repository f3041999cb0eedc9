#include "game/frontend/LevelSelection.h"

namespace game {

ENGINE_DEFINE_TYPE(LevelSelection)

engine::Ref<Level> LevelSelection::loadedLevel;

}  // namespace game
