// The best stars per level, kept under their own store key beside the progress record, and the
// level entries that show them.
#include <gtest/gtest.h>

#include "game/frontend/LevelStars.h"
#include "game/frontend/SaveData.h"
#include "platform/json/Json.h"
#include "tests/game/frontend/MenuWorld.h"
#include "tests/game/frontend/SaveWorld.h"

namespace {

using LevelStarsStore = save_test::SaveTest;

// Checks that a star score replaces the stored one only when it is better, that damaged star text
// is mended without losing the original, and that the menu's level entries show the outcome. The
// store tests call Record and Best directly, with state carried from one call to the next. The
// menu tests record scores first, then build a MenuWorld and step it, because the entries pick up
// stars and sprites when the menu starts. StarEntries adds the star images and reads them back.
TEST_F(LevelStarsStore, OnlyABetterScoreIsKeptAndReachesTheDisk) {
    struct Step {
        int level, stars;
        bool kept;
        int best;
    };
    // The rows share one store and run in order: the second is refused only because the first left
    // a 2 behind. Out-of-range stars are clamped before storing (5 becomes 3, 0 becomes 1), while
    // level 0 is refused outright and reads as 0.
    const Step steps[] = {
        {1, 2, true, 2},   // the first win
        {1, 1, false, 2},  // a worse replay
        {1, 2, false, 2},  // an equal one
        {1, 3, true, 3},   // a better one
        {2, 5, true, 3},   // more than three counts as three
        {3, 0, true, 1},   // a win is at least one star
        {0, 3, false, 0},  // no such level
    };
    for (const Step& s : steps) {
        SCOPED_TRACE("level " + std::to_string(s.level) + ", " + std::to_string(s.stars) + " stars");
        EXPECT_EQ(game::LevelStars::Record(s.level, s.stars), s.kept);
        EXPECT_EQ(game::LevelStars::Best(s.level), s.best);
    }
    EXPECT_EQ(StoredOnDisk(game::LevelStars::kStoreKey), R"({"1":3,"2":3,"3":1})");
    EXPECT_EQ(game::LevelStars::Best(4), 0);
}

TEST_F(LevelStarsStore, TheProgressRecordKeepsItsFourFields) {
    testing_support::TestWorld w;
    AddSaveManager(w);
    game::LevelStars::Record(1, 3);
    EXPECT_EQ(Store().GetString("SaveData"),
              R"({"gamesPlayed":0,"lastUnlockedLevel":0,"musicOn":true,"soundOn":true})");
}

TEST_F(LevelStarsStore, UnreadableStarsAreKeptAsideAndTheReadableOnesStay) {
    struct Case {
        const char* stored;
        int best1, best2;
    };
    // A stored value is not clamped the way Record clamps its argument: the 7 is dropped and level
    // 1 reads 0, while its neighbour keeps 1. A key that is no level number is dropped the same
    // way.
    const Case cases[] = {
        {"not json", 0, 0},
        {"[3,2]", 0, 0},
        {R"({"1":2,"2":"three"})", 2, 0},
        {R"({"1":7,"2":1})", 0, 1},
        {R"({"x":3,"2":2})", 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        engine::LogCapture log;
        log.SetEcho(false);
        Store().SetString(game::LevelStars::kStoreKey, c.stored);
        // Removes the copy left by the previous case, so the comparison below can only pass
        // through this case's own reads.
        Store().DeleteKey(game::LevelStars::kUnreadableKey);
        EXPECT_EQ(game::LevelStars::Best(1), c.best1);
        EXPECT_EQ(game::LevelStars::Best(2), c.best2);
        EXPECT_EQ(Store().GetString(game::LevelStars::kUnreadableKey), c.stored);
        EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 1) << "one warning, not one per read";
        // The next better score writes the mended map.
        EXPECT_TRUE(game::LevelStars::Record(3, 2));
        EXPECT_EQ(game::LevelStars::Best(3), 2);
        EXPECT_EQ(game::LevelStars::Best(2), c.best2);
    }
}

/// A menu whose entries carry a "Stars" child with three star images.
class StarEntries : public LevelStarsStore {
protected:
    // Scores must be recorded before this call, since the step at the end runs the menu's start.
    // Sprites and "Stars" children are added after the entries exist but before that step.
    void Build(std::int32_t lastUnlocked) {
        m.Save(lastUnlocked);
        m.Build(4);
        m.selection->starEarned = earned = m.AddAsset<engine::Sprite>("sprites/earned.json");
        m.selection->starMissing = missing = m.AddAsset<engine::Sprite>("sprites/missing.json");
        for (engine::SceneObject* entry : m.entries) {
            engine::SceneObject& stars = m.w.World().CreateObject("Stars", &entry->GetTransform());
            for (int i = 0; i < 3; ++i)
                m.w.World().CreateObject("Star", &stars.GetTransform()).AddComponent<engine::UiImage>();
        }
        m.w.Step();
    }
    // Lists the sprites in child order, so a test can compare them from the first star to the
    // last. The entry needs a "Stars" child, which Build gives to each one.
    std::vector<engine::Sprite*> Shown(int entry) {
        std::vector<engine::Sprite*> sprites;
        engine::Transform* stars = m.entries[static_cast<std::size_t>(entry)]->GetTransform().Find("Stars");
        for (engine::Transform* star : stars->Children())
            sprites.push_back(star->Owner().GetComponent<engine::UiImage>()->sprite.Get());
        return sprites;
    }
    bool StarsShown(int entry) {
        return m.entries[static_cast<std::size_t>(entry)]->GetTransform().Find("Stars")->Owner().ActiveSelf();
    }

    menu_test::MenuWorld m;
    // Owned by the asset store inside m; kept here only to compare pointers.
    engine::Sprite* earned = nullptr;
    engine::Sprite* missing = nullptr;
};

TEST_F(StarEntries, OpenEntriesShowTheBestStarsAndLockedOnesHideThem) {
    game::LevelStars::Record(1, 3);
    game::LevelStars::Record(2, 1);
    // Entry i stands for level i + 1. With 2 as the last unlocked level, entries 0 to 2 are open
    // and entry 3 is locked.
    Build(2);
    using V = std::vector<engine::Sprite*>;
    EXPECT_EQ(Shown(0), (V{earned, earned, earned}));
    EXPECT_EQ(Shown(1), (V{earned, missing, missing}));
    EXPECT_EQ(Shown(2), (V{missing, missing, missing})) << "open, not won yet";
    EXPECT_TRUE(StarsShown(2));
    EXPECT_FALSE(StarsShown(3)) << "locked";
    EXPECT_TRUE(menu_test::MenuWorld::FirstChild(m.entries[0]).ActiveSelf())
        << "the number stays the first child";
}

TEST_F(StarEntries, WithoutStarSpritesTheStarsStayHidden) {
    game::LevelStars::Record(1, 2);
    // Goes round the fixture's own Build, which would assign the two star sprites. Level 1 is open
    // and has 2 stars, so only the absent sprites can be what hides them.
    m.Save(0);
    m.Build(1);
    engine::SceneObject& stars = m.w.World().CreateObject("Stars", &m.entries[0]->GetTransform());
    m.w.Step();
    EXPECT_FALSE(stars.ActiveSelf());
}

}  // namespace
