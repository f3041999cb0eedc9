/*
 * Loads a scene whose first root kills an enemy from its destroy hook, then switches scenes and
 * checks that nothing made by that death reaches the next one. KillOnDestroy stores what it saw in
 * static members, because the component itself is gone by the time the test can look. The effects
 * must be set on the enemy template before the load, since the scene's builder clones that
 * template.
 */
#include <gtest/gtest.h>

#include "EnemyWorld.h"

using namespace engine;
using enemies_test::EnemyWorld;
using game::EnemyStats;

namespace enemies_test {

/// Kills an enemy from its destroy hook: a death while the scene is being unloaded.
class KillOnDestroy : public Component {
    ENGINE_COMPONENT(KillOnDestroy, Component)
public:
    Ref<EnemyStats> victim;
    bool killed = false;
    void OnDestroy() override {
        if (EnemyStats* enemy = victim.Get()) {
            // The results below are read straight after this call, so they cover what the death
            // does before its routine first waits.
            enemy->StartRoutine(enemy->Die(0, true));
            killed = enemy->isDead;
            s_killed = killed;
            s_popUps = static_cast<int>(Owner().GetWorld().FindAll<game::GUI_CoinDrop>(true).size());
            s_effect = Owner().GetWorld().Find("Explosion-clone") != nullptr;
        }
    }
    static inline bool s_killed = false;
    static inline int s_popUps = 0;       // pop-ups made by that death
    static inline bool s_effect = false;  // its death effect made
};
ENGINE_DEFINE_TYPE(KillOnDestroy)

}  // namespace enemies_test

namespace {

using enemies_test::KillOnDestroy;

class EnemyUnloadTest : public ::testing::Test, public EnemyWorld {};

TEST_F(EnemyUnloadTest, DeathDuringUnloadLeavesNothingInTheNextScene) {
    SceneObject& fx = EffectTemplate("Explosion");
    enemyTemplate->GetComponent<EnemyStats>()->dieEffect = &fx;
    enemyTemplate->GetComponent<EnemyStats>()->hitParticleEffect = &EffectTemplate("Spark");
    // Static results outlive a test, so the flag is cleared here; with a living victim the hook
    // overwrites all three.
    KillOnDestroy::s_killed = false;

    Scenes& scenes = GetEngine().GetScenes();
    scenes.Register("Match", [this](Engine& e) {
        engine::World& w = e.GetWorld();
        // First root: destroyed first, while the enemy, its canvas and the shop still exist.
        auto& killer = w.CreateObject("Killer").AddComponent<KillOnDestroy>();
        w.CreateObject("EnemyHealthCanvas").AddComponent<UiCanvas>().mode = UiCanvasMode::WorldSpace;
        w.CreateObject("GameController").AddComponent<game::GameController>().maxHealth = 10;
        w.CreateObject("ShopManager").AddComponent<game::ShopManager>();
        // Filled in last, because the killer has to be created before the enemy it refers to.
        killer.victim = w.Clone(*enemyTemplate, Vec3{0, 0, 0}, Quat::Identity()).GetComponent<EnemyStats>();
    });
    scenes.Register("Next", [](Engine& e) { e.GetWorld().CreateObject("NextMarker"); });

    ASSERT_TRUE(scenes.LoadNow("Match"));
    Step(2);
    EnemyStats* enemy = World().FindFirst<EnemyStats>();
    ASSERT_NE(enemy, nullptr);
    // Takes 10 of the template's 100 health, so the enemy is still alive when the unload begins.
    enemy->Damage(10);  // a hit effect with 3 s to live
    ASSERT_NE(enemy->GUI_Health, nullptr);

    scenes.Load("Next");
    Step();
    EXPECT_TRUE(KillOnDestroy::s_killed);
    EXPECT_EQ(KillOnDestroy::s_popUps, 1);
    EXPECT_TRUE(KillOnDestroy::s_effect);
    ASSERT_EQ(World().SceneRoots().size(), 1u);
    EXPECT_EQ(World().SceneRoots().front()->GetName(), "NextMarker");
    EXPECT_TRUE(World().FindAll<game::GUI_CoinDrop>(true).empty());
    EXPECT_TRUE(World().FindAll<game::GUI_EnemyHealth>(true).empty());
    EXPECT_TRUE(World().FindAll<EnemyStats>(true).empty());
    // Runs past the hit effect's 3 s, so a delayed removal left over from the old scene would have
    // had time to act.
    GetEngine().RunFor(4);
    EXPECT_EQ(World().SceneRoots().size(), 1u);
}

}  // namespace
