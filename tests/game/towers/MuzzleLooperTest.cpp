#include <gtest/gtest.h>

#include "tests/game/towers/TowerWorld.h"

using namespace engine;
using towers_test::TowerWorld;

namespace {

// Frames of 0.1 s and flashes of 0.25 s per sprite: each sprite shows for three frames
// (the timer reaches 0.3 >= 0.25 in the third).
class MuzzleLooperTest : public ::testing::Test {
protected:
    MuzzleLooperTest() : w(0.1f) {
        for (int i = 0; i < 3; ++i) sprites.push_back(&w.Keep(std::make_unique<Sprite>()));
    }
    game::MuzzleLooper& Flash(bool looping) {
        SceneObject& o = w.World().CreateObject("Flash");
        renderer = &o.AddComponent<SpriteRenderer>();
        auto& looper = o.AddComponent<game::MuzzleLooper>();
        for (Sprite* s : sprites) looper.sprites.emplace_back(s);
        looper.playSpeed = 0.25f;
        looper.looping = looping;
        return looper;
    }
    /// Index of the shown sprite in `sprites`, -1 for none.
    int Shown() const {
        for (std::size_t i = 0; i < sprites.size(); ++i)
            if (renderer->sprite.Get() == sprites[i]) return static_cast<int>(i);
        return -1;
    }
    std::vector<int> ShownOverFrames(int frames) {
        std::vector<int> out;
        for (int i = 0; i < frames; ++i) {
            w.Step();
            out.push_back(flash ? Shown() : -2);
            if (!flash) break;
        }
        return out;
    }

    TowerWorld w;
    std::vector<Sprite*> sprites;
    SpriteRenderer* renderer = nullptr;
    Ref<SceneObject> flash;
};

}  // namespace

TEST_F(MuzzleLooperTest, ShowsEachSpriteInTurnThenClearsAndRemovesItself) {
    flash = &Flash(false).Owner();
    // Start shows sprite 0; the timer then counts in each frame hook. -2: the flash is gone.
    EXPECT_EQ(ShownOverFrames(9), (std::vector<int>{0, 0, 1, 1, 1, 2, 2, 2, -2}));
    EXPECT_FALSE(flash);
}

TEST_F(MuzzleLooperTest, LoopingKeepsTheLastSpriteForTwoPeriodsAndThenShowsOneToTheLast) {
    flash = &Flash(true).Owner();
    EXPECT_EQ(ShownOverFrames(18), (std::vector<int>{0, 0, 1, 1, 1, 2, 2, 2, 2, 2, 2, 1, 1, 1, 2, 2, 2, 2}));
    EXPECT_TRUE(flash);
}

TEST_F(MuzzleLooperTest, EmptySpriteListRemovesTheFlashWithoutShowingAnything) {
    game::MuzzleLooper& looper = Flash(false);
    looper.sprites.clear();
    flash = &looper.Owner();
    w.Step(4);
    EXPECT_FALSE(flash);
}
