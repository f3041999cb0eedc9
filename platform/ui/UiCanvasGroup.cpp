/*
 * Registers the group's settings by name as fields and SetAlpha as an operation; UiSystem applies
 * the values while it walks the tree.
 */
#include "platform/ui/UiCanvasGroup.h"

namespace engine {

ENGINE_DEFINE_TYPE(UiCanvasGroup)

void UiCanvasGroup::Describe(TypeBuilder<UiCanvasGroup>& t) {
    t.Field("alpha", &UiCanvasGroup::alpha)
        .Field("interactable", &UiCanvasGroup::interactable)
        .Field("blocksPointer", &UiCanvasGroup::blocksPointer)
        .Field("ignoreParentGroups", &UiCanvasGroup::ignoreParentGroups)
        .Operation("SetAlpha", &UiCanvasGroup::SetAlpha);
}

}  // namespace engine
