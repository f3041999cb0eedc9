#pragma once
// A group setting for an element and everything below it: alpha multiplies down the tree;
// `interactable` false makes the buttons below unusable; `blocksPointer` false lets the pointer
// through the elements below (they are neither hit nor "under the pointer"). A group with
// ignoreParentGroups starts afresh. A switched-off group has no effect. An alpha of 0 hides
// elements but still catches the pointer unless blocksPointer is off.
#include "platform/core/Core.h"

namespace engine {

class UiCanvasGroup : public Component {
    ENGINE_COMPONENT(UiCanvasGroup, Component)
public:
    float alpha = 1;  // clamped to [0, 1] when applied
    bool interactable = true;
    bool blocksPointer = true;
    bool ignoreParentGroups = false;

    void SetAlpha(float value) { alpha = value; }
    float Alpha() const { return alpha; }

    static void Describe(TypeBuilder<UiCanvasGroup>& t);
};

}  // namespace engine
