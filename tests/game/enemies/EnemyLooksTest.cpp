// The shipped enemies of the three size classes tell apart without colour: each class is taller
// and wider than the one below it, its body has another shape, and its body is clearly darker
// (a step in lightness that reads in grey); every one carries a health bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/enemies/EnemyStats.h"
#include "platform/assets/Assets.h"
#include "platform/render/Render.h"
#include "support/ShippedAssets.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

// What is measured on one enemy template. The defaults stand for an enemy that lacks the part, so
// a missing bar or body shows up as false or an empty name.
struct Looks {
    game::EnemySize size = game::EnemySize::Universal;
    bool healthBar = false;
    float height = 0, width = 0;
    std::string bodyMesh;
    float bodyLuminance = 0;
};

// Turns an sRGB colour component from 0 to 1 into linear light, with the straight segment used
// near black. Mid grey of 0.5 becomes about 0.21.
float Linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

// The weights add up to 1, so white gives 1 and black 0. Green counts most and blue least, as they
// do for the eye.
float Luminance(Color c) { return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b); }

// Measures the box around all mesh parts together, including inactive ones, in world space. Depth
// along z is not measured.
Looks LooksOf(const SceneObject& enemy) {
    Looks looks;
    if (const auto* stats = enemy.GetComponent<game::EnemyStats>()) {
        looks.size = stats->enemyType;
        looks.healthBar = static_cast<bool>(stats->healthGuiPrefab);
    }
    // The limits start inverted, so the first corner replaces all four of them.
    float low = 1e9f, high = -1e9f, left = 1e9f, right = -1e9f;
    for (const MeshRenderer* mesh : enemy.GetComponentsInChildren<MeshRenderer>(true)) {
        const Transform& t = mesh->GetTransform();
        // The three bits of i pick the sign of x, y and z, which gives the eight corners of a unit
        // cube: i = 5 is (0.5, -0.5, 0.5). Each mesh is measured as that cube under its transform,
        // whatever its real shape, so rotation and parent scale are included.
        for (int i = 0; i < 8; ++i) {
            const Vec3 p =
                t.TransformPoint({(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f});
            low = std::min(low, p.y);
            high = std::max(high, p.y);
            left = std::min(left, p.x);
            right = std::max(right, p.x);
        }
        // Shape and colour are taken from the part with this exact name, so a shipped enemy must
        // keep a mesh called "Body".
        if (mesh->Owner().GetName() == "Body") {
            looks.bodyMesh = mesh->mesh;
            looks.bodyLuminance = Luminance(mesh->color);
        }
    }
    looks.height = high - low;
    looks.width = right - left;
    return looks;
}

}  // namespace

// The files are listed from small to big, and each enemy is compared with the one before it.
// Reordering the list would break both the size checks and the comparisons.
TEST(EnemyLooks, EachSizeClassIsLargerDarkerAndOtherwiseShapedThanTheOneBelowAndAllHaveHealthBars) {
    testing_support::TestWorld w;
    AssetStore& store = w.engine.Module<AssetStore>();
    store.SetRoot(testing_support::kShippedAssets);
    std::vector<Looks> looks;
    for (const char* file :
         {"templates/enemies/scout.json", "templates/enemies/raider.json", "templates/enemies/brute.json"}) {
        const SceneObject* enemy = store.LoadTemplate(file);
        ASSERT_NE(enemy, nullptr) << file;
        looks.push_back(LooksOf(*enemy));
        EXPECT_TRUE(looks.back().healthBar) << file << " has no health bar";
        EXPECT_FALSE(looks.back().bodyMesh.empty()) << file << " has no \"Body\"";
    }
    EXPECT_EQ(looks[0].size, game::EnemySize::Small);
    EXPECT_EQ(looks[1].size, game::EnemySize::Medium);
    EXPECT_EQ(looks[2].size, game::EnemySize::Big);
    for (std::size_t i = 1; i < looks.size(); ++i) {
        // More than a fifth larger is required: after a height of 1.0 the next class must exceed
        // 1.2, and the one after that must exceed 1.2 times its own predecessor.
        EXPECT_GT(looks[i].height, 1.2f * looks[i - 1].height) << "class " << i << " is not clearly taller";
        EXPECT_GT(looks[i].width, 1.2f * looks[i - 1].width) << "class " << i << " is not clearly wider";
        EXPECT_NE(looks[i].bodyMesh, looks[i - 1].bodyMesh)
            << "classes " << i - 1 << " and " << i << " share a body shape";
        // Relative luminance: a step of 0.08 shows in grey as plainly as in colour.
        EXPECT_LT(looks[i].bodyLuminance, looks[i - 1].bodyLuminance - 0.08f)
            << "class " << i << "'s body is not clearly darker than class " << i - 1 << "'s";
    }
}
