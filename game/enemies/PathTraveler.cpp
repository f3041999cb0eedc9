#include "game/enemies/PathTraveler.h"

namespace game {
using namespace engine;

ENGINE_DEFINE_TYPE(PathTraveler)

void PathTraveler::Describe(TypeBuilder<PathTraveler>& t) {
    t.Field("speed", &PathTraveler::speed)
        .Field("minimumDistance", &PathTraveler::minimumDistance)
        .Field("spawnOffset", &PathTraveler::spawnOffset)
        .Operation("SetSpeed", &PathTraveler::SetSpeed);
}

void PathTraveler::OnStart() {
    rb = GetComponent<KinematicBody>();
    m_speed = speed;
}

void PathTraveler::OnPhysics() {
    KinematicBody* body = rb.Get();
    if (!body) return;  // the checker requires a body on the enemy's root
    const float dt = Engine::Get().GetTime().Delta();
    Transform& transform = GetTransform();

    if (!didInitialMove) {
        didInitialMove = true;
        body->MoveTo(transform.Position() + transform.Forward() * m_speed * dt);
    }
    SceneObject* tile = nextTile.Get();
    if (!tile) return;

    const Vec3 p = transform.Position();
    const Vec3 lift{0, spawnOffset.y, 0};
    const Vec3 direction = (nextPosition + lift - p).Normalized();
    body->MoveTo(p + direction * m_speed * dt);

    // Arrived, or past the target and moving away from it: head for the chosen successor.
    const float remaining = Vec3::Distance(p, nextPosition);
    Vec3 heading = direction;  // the same target: the same normalised direction
    if (remaining < minimumDistance || remaining > lastRemainingDistance) {
        nextPosition = tile->GetTransform().Position();
        heading = (nextPosition + lift - p).Normalized();
    }

    const Quat look = Quat::LookRotation(heading, Vec3::Up());
    body->RotateTo(Quat::Lerp(transform.Rotation(), look, dt * 7.0f));
    lastRemainingDistance = remaining;
}

}  // namespace game
