#pragma once
// An enemy's floating health bar on the world-space canvas "EnemyHealthCanvas": follows its
// target, optionally faces the camera, and eases its fill towards the health fraction.
#include "platform/core/Core.h"
#include "platform/ui/Ui.h"

namespace game {

class GUI_EnemyHealth : public engine::Component {
    ENGINE_COMPONENT(GUI_EnemyHealth, engine::Component)
public:
    float verticalOffset = 0;                  // height above the target, world units
    engine::Ref<engine::SceneObject> target;   // the enemy it follows
    engine::Ref<engine::UiImage> filledImage;  // the bar; its fill shows health
    bool lookAtCamera = true;                  // turn the bar to face the camera
    float fillAmount = 1;                      // health fraction to show (may leave [0, 1])
    float fillAnimationModifier = 0.1f;        // share of the gap closed per frame, clamped to [0, 1]
    float fillAmountSmooth = 1;                // the fill currently shown

    void OnStart() override;
    void OnFrame() override;

    static void Describe(engine::TypeBuilder<GUI_EnemyHealth>& t);

private:
    void Reposition();
    void Smooth();
};

/// Turns `transform` to look directly away from the main camera, so that its face (the side
/// opposite its forward axis) is turned to the camera. Does nothing without a main camera.
void FaceAwayFromCamera(engine::Transform& transform);

}  // namespace game
