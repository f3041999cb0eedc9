/*
 * Decides whether a button can be used and runs its listeners on a click, while the pressed state
 * is asked of the UiSystem module.
 */
#include "platform/ui/UiButton.h"

#include "platform/ui/UiCanvasGroup.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiSystem.h"

namespace engine {

ENGINE_DEFINE_TYPE(UiButton)

bool UiButton::IsUsable() const {
    if (!IsActiveAndEnabled() || !interactable) return false;
    // Climbs from the button's own object to the root; one active group that is not interactable
    // is enough to refuse.
    for (const SceneObject* o = &Owner(); o; o = o->ParentObject()) {
        const UiCanvasGroup* g = o->GetComponent<UiCanvasGroup>();
        if (!g || !g->IsActiveAndEnabled()) continue;
        if (!g->interactable) return false;
        // Comes after this group's own check, so it shuts out only the groups above.
        if (g->ignoreParentGroups) break;
    }
    return true;
}

bool UiButton::Click() {
    if (!IsUsable()) return false;
    onClick.Invoke();
    return true;
}

bool UiButton::IsPressed() const {
    const UiSystem* ui = Owner().GetWorld().GetEngine().FindModule<UiSystem>();
    // Without a UiSystem module the button counts as not pressed.
    return ui && ui->IsPressed(*this);
}

UiImage* UiButton::TargetImage() const {
    // An explicit target wins over the image on the same object.
    if (UiImage* t = targetImage.Get()) return t;
    return GetComponent<UiImage>();
}

void UiButton::Describe(TypeBuilder<UiButton>& t) {
    t.Field("interactable", &UiButton::interactable)
        .Field("onClick", &UiButton::onClick)
        .Field("targetImage", &UiButton::targetImage)
        .Field("normalColor", &UiButton::normalColor)
        .Field("pressedColor", &UiButton::pressedColor)
        .Field("disabledColor", &UiButton::disabledColor)
        .Operation("SetInteractable", &UiButton::SetInteractable);
}

}  // namespace engine
