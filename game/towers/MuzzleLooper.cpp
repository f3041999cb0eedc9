/*
 * Steps through a list of sprites on the renderer beside it, driven by accumulated frame time.
 * OnStart caches that renderer and shows sprite 0; OnFrame then moves one index on when a period
 * has passed, until the index runs off the end and the sequence restarts or the object is
 * destroyed.
 */
#include "game/towers/MuzzleLooper.h"

namespace game {

ENGINE_DEFINE_TYPE(MuzzleLooper)

void MuzzleLooper::Describe(engine::TypeBuilder<MuzzleLooper>& t) {
    t.Field("sprites", &MuzzleLooper::sprites)
        .Field("playSpeed", &MuzzleLooper::playSpeed)
        .Field("looping", &MuzzleLooper::looping);
    t.Check([](const MuzzleLooper& looper, engine::CheckReport& report) {
        if (looper.sprites.empty())
            report.Add("MuzzleLooper.sprites", "a muzzle flash needs at least one sprite");
        for (std::size_t i = 0; i < looper.sprites.size(); ++i)
            if (!looper.sprites[i])
                report.Add("MuzzleLooper.sprites[" + std::to_string(i) + "]", "sprite is not set");
    });
}

void MuzzleLooper::Show(engine::Sprite* sprite) {
    if (engine::SpriteRenderer* r = _renderer.Get()) r->sprite = sprite;
}

void MuzzleLooper::OnStart() {
    _renderer = GetComponent<engine::SpriteRenderer>();
    if (!sprites.empty()) Show(sprites[0].Get());
}

void MuzzleLooper::OnFrame() {
    _timer += Owner().GetWorld().GetEngine().GetTime().Delta();
    if (_timer < playSpeed) return;
    ++currentIndex;
    // The time beyond playSpeed is dropped and a frame advances by one sprite at most. With a
    // period of 0.05 s, a frame of 0.12 s still moves only one step, so long frames stretch the
    // sequence instead of skipping sprites.
    _timer = 0;
    if (currentIndex < static_cast<std::int32_t>(sprites.size())) {
        Show(sprites[static_cast<std::size_t>(currentIndex)].Get());
    } else if (looping) {
        currentIndex = 0;  // the sprite shown stays until the next period
    } else {
        Show(nullptr);
        Owner().GetWorld().Destroy(Owner());
    }
}

}  // namespace game
