#pragma once
// One muzzle flash: shows its sprites in turn, `playSpeed` seconds each, then clears the sprite
// and removes its object, or starts over when looping (the last sprite then stays for two
// periods, and later cycles show sprites 1 to the last).
#include <vector>

#include "platform/core/Core.h"
#include "platform/render/SpriteRenderer.h"

namespace game {

class MuzzleLooper : public engine::Component {
    ENGINE_COMPONENT(MuzzleLooper, engine::Component)
public:
    std::vector<engine::Ref<engine::Sprite>> sprites;  // at least one
    float playSpeed = 0;                               // seconds per sprite (a duration)
    bool looping = false;

    void OnStart() override;
    void OnFrame() override;

    int CurrentIndex() const { return currentIndex; }

    static void Describe(engine::TypeBuilder<MuzzleLooper>& t);

private:
    void Show(engine::Sprite* sprite);

    engine::Ref<engine::SpriteRenderer> _renderer;
    std::int32_t currentIndex = 0;
    float _timer = 0;
};

}  // namespace game
