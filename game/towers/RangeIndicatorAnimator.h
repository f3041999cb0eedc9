#pragma once
// Makes the range indicator pulse: its sprite's alpha moves back and forth between its authored
// value and that value less `alphaDifference`, at `cycleSpeed` per second of scaled time.
#include "platform/core/Core.h"

namespace engine {
class SpriteRenderer;
}

namespace game {

class RangeIndicatorAnimator : public engine::Component {
    ENGINE_COMPONENT(RangeIndicatorAnimator, engine::Component)
public:
    float alphaDifference = 0;
    float cycleSpeed = 0;

    bool IsFading() const { return isFading; }

    void OnStart() override;
    void OnFrame() override;

    static void Describe(engine::TypeBuilder<RangeIndicatorAnimator>& t);

private:
    engine::Ref<engine::SpriteRenderer> _renderer;
    float originalAlpha = 0;
    float targetAlpha = 0;
    bool isFading = false;
};

}  // namespace game
