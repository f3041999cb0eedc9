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

namespace {

// Camera::Main() searches the whole scene, and every health bar and pop-up asks every frame: the
// answer (also "none") is kept for the rest of the frame; the camera's position is read live.
struct MainCameraCache {
    const Engine* engine = nullptr;  // cleared when that engine shuts down
    std::uint64_t frame = 0;
    Ref<Camera> camera;
    bool found = false;
};

const Camera* MainCameraOfThisFrame() {
    static MainCameraCache cache;
    Engine& engine = Engine::Get();
    const std::uint64_t frame = engine.GetTime().FrameCount();
    if (cache.engine == &engine && cache.frame == frame) {
        Camera* kept = cache.camera.Get();
        if (kept || !cache.found) return kept;  // a camera removed since is looked for again
    }
    if (cache.engine != &engine) engine.quitting.Add([](int) { cache = {}; });
    cache.engine = &engine;
    cache.frame = frame;
    cache.camera = Camera::Main();
    cache.found = cache.camera != nullptr;
    return cache.camera.Get();
}

}  // namespace

void FaceAwayFromCamera(Transform& transform) {
    const Camera* camera = MainCameraOfThisFrame();
    if (!camera) return;
    // The world position as the transform would compute it, but without its rotation, which is
    // about to change: the bar was just moved, so nothing of it is up to date.
    const Transform* parent = transform.Parent();
    const Vec3 position =
        parent ? parent->TransformPoint(transform.LocalPosition()) : transform.LocalPosition();
    // Transform::LookAt, from that position.
    const Vec3 direction = position * 2.0f - camera->GetTransform().Position() - position;
    const Vec3 forward = direction.Normalized();
    if (forward == Vec3{}) return;
    transform.SetRotation(Quat::LookRotationNormalized(forward, Vec3::Up()));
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
