/*
 * Drives a sprite's alpha up and down between two limits, with isFading holding the current
 * direction. OnStart must run first, since it caches the renderer and records the upper limit.
 */
#include "game/towers/RangeIndicatorAnimator.h"

#include "platform/render/SpriteRenderer.h"

namespace game {

ENGINE_DEFINE_TYPE(RangeIndicatorAnimator)

void RangeIndicatorAnimator::Describe(engine::TypeBuilder<RangeIndicatorAnimator>& t) {
    t.Field("alphaDifference", &RangeIndicatorAnimator::alphaDifference)
        .Field("cycleSpeed", &RangeIndicatorAnimator::cycleSpeed);
}

void RangeIndicatorAnimator::OnStart() {
    _renderer = GetComponent<engine::SpriteRenderer>();
    if (const engine::SpriteRenderer* r = _renderer.Get()) originalAlpha = r->color.a;
}

void RangeIndicatorAnimator::OnFrame() {
    engine::SpriteRenderer* r = _renderer.Get();
    if (!r) return;
    targetAlpha = originalAlpha - alphaDifference;
    const float step = cycleSpeed * Owner().GetWorld().GetEngine().GetTime().Delta();
    float& alpha = r->color.a;
    if (isFading) {
        alpha -= step;
        // The direction turns only once a limit is reached or passed, without clamping, so alpha
        // can overshoot by up to one step. An original alpha of 0.8 with a difference of 0.5 turns
        // at 0.3 or just below.
        if (alpha <= targetAlpha) isFading = false;
    } else {
        alpha += step;
        if (alpha >= originalAlpha) isFading = true;
    }
}

}  // namespace game
