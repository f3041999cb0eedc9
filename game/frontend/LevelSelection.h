#pragma once
// Level selection of the menu scene. For now only its static slot: the level being played.
#include "game/match/Level.h"
#include "platform/core/Core.h"

namespace game {

class LevelSelection : public engine::Component {
    ENGINE_COMPONENT(LevelSelection, engine::Component)
public:
    /// The level being played; set before the match scene is loaded and kept across scene loads.
    /// Reads empty once the level asset is gone (its store, i.e. its engine, was destroyed).
    static engine::Ref<Level> loadedLevel;
};

}  // namespace game
