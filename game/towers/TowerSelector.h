#pragma once
// Turns a press on the screen into the selection of the tower under the pointer, or into the
// deselection of every tower. Any press outside the interface first deselects all. Presses
// while the game is over select nothing (the options panel would open over the result screen).
#include "platform/core/Core.h"

namespace game {

class TowerSelector : public engine::Component {
    ENGINE_COMPONENT(TowerSelector, engine::Component)
public:
    /// The live selector (set in the creation hook; empty once it is destroyed).
    static engine::Ref<TowerSelector> instance;

    /// Deselects every active tower of the scene.
    void DeselectAll();

    void OnCreate() override;
    void OnFrame() override;

    static void Describe(engine::TypeBuilder<TowerSelector>& t);
};

}  // namespace game
