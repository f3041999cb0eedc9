#pragma once
// A button: raises onClick when a pointer is pressed and released on it while it is usable.
// Its image (targetImage, or the image on its own object) is tinted with pressedColor while a
// pointer holds it and with disabledColor while it is not usable; the image's own colour is
// left as set. A press goes to the nearest switched-on button at or above the topmost element
// under the pointer, so a label on a button presses the button and an element covering it
// blocks it.
#include "platform/core/Core.h"

namespace engine {

class UiImage;

class UiButton : public Component {
    ENGINE_COMPONENT(UiButton, Component)
public:
    bool interactable = true;
    Event onClick;
    Ref<UiImage> targetImage;  // empty: the image on this object
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    void SetInteractable(bool on) { interactable = on; }
    bool IsInteractable() const { return interactable; }
    /// Switched on, on an active object, interactable, and no canvas group above it (up to one
    /// that ignores its parents) switches interaction off.
    bool IsUsable() const;
    /// Raises onClick as a completed press would; nothing when not usable. Returns whether it did.
    bool Click();
    /// A pointer pressed it and has not been released yet.
    bool IsPressed() const;
    /// The image the tints go to, or null.
    UiImage* TargetImage() const;

    static void Describe(TypeBuilder<UiButton>& t);
};

}  // namespace engine
