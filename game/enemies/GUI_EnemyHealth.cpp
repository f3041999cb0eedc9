#include "game/enemies/GUI_EnemyHealth.h"

#include "platform/render/Camera.h"

namespace game {
using namespace engine;

ENGINE_DEFINE_TYPE(GUI_EnemyHealth)

void GUI_EnemyHealth::Describe(TypeBuilder<GUI_EnemyHealth>& t) {
    t.Field("verticalOffset", &GUI_EnemyHealth::verticalOffset)
        .Field("target", &GUI_EnemyHealth::target)
        .Field("filledImage", &GUI_EnemyHealth::filledImage)
        .Field("lookAtCamera", &GUI_EnemyHealth::lookAtCamera)
        .Field("fillAmount", &GUI_EnemyHealth::fillAmount)
        .Field("fillAnimationModifier", &GUI_EnemyHealth::fillAnimationModifier);
}

void FaceAwayFromCamera(Transform& transform) {
    const Camera* camera = Camera::Main();
    if (!camera) return;
    const Vec3 position = transform.Position();
    transform.LookAt(position * 2.0f - camera->GetTransform().Position());
}

void GUI_EnemyHealth::OnStart() {
    Reposition();
    fillAmountSmooth = fillAmount;
}

void GUI_EnemyHealth::OnFrame() {
    // A bar whose enemy went by other means removes itself; this frame still places and smooths.
    if (!target) Engine::Get().GetWorld().Destroy(Owner());
    Reposition();
    Smooth();
}

void GUI_EnemyHealth::Reposition() {
    Transform& transform = GetTransform();
    if (const SceneObject* followed = target.Get())
        transform.SetPosition(followed->GetTransform().Position() + Vec3::Up() * verticalOffset);
    if (lookAtCamera) FaceAwayFromCamera(transform);
}

void GUI_EnemyHealth::Smooth() {
    // Per frame, not per second: the authored modifier is a share of the gap.
    fillAmountSmooth += (fillAmount - fillAmountSmooth) * math::Clamp01(fillAnimationModifier);
    if (UiImage* image = filledImage.Get()) image->SetFillAmount(fillAmountSmooth);
}

}  // namespace game
