/*
 * Registers the portrait rectangle's fields by name; UiSystem reads them through Values when it
 * lays out an overlay canvas.
 */
#include "platform/ui/UiPortraitRect.h"

namespace engine {

ENGINE_DEFINE_TYPE(UiPortraitRect)

void UiPortraitRect::Describe(TypeBuilder<UiPortraitRect>& t) {
    t.Field("anchorMin", &UiPortraitRect::anchorMin)
        .Field("anchorMax", &UiPortraitRect::anchorMax)
        .Field("pivot", &UiPortraitRect::pivot)
        .Field("position", &UiPortraitRect::position)
        .Field("size", &UiPortraitRect::size);
}

}  // namespace engine
