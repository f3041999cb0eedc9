#include <gtest/gtest.h>

#include "platform/render/ParticleSystem.h"
#include "tests/game/towers/TowerWorld.h"

using namespace engine;
using towers_test::TowerWorld;

// A projectile in flight when its scene is unloaded: its destroy hook's hit effect and its
// released trails are made during the unload and go with the old scene.
TEST(ProjectileSceneUnload, EffectsAndTrailsMadeDuringTheUnloadGoWithTheScene) {
    TowerWorld w;
    SceneObject& hit = w.Effect("Hit");
    auto& bolt = w.ProjectileTemplate<game::Projectile>("Bolt", 1, &hit);
    SceneObject& trail = w.World().CreateTemplate("Trail");
    trail.AddComponent<ParticleSystem>();
    bolt.trailPrefabs.emplace_back(&trail);

    Scenes& scenes = w.GetEngine().GetScenes();
    scenes.SetBuildList({"Field", "Next"});
    scenes.Register("Field", [&](Engine& e) {
        e.GetWorld().CreateObject(game::EnemyStats::kHealthCanvasName);
        game::EnemyStats& enemy = w.Enemy("E", {0, 1, 10});
        w.Fire(bolt.Owner(), w.Barrel({0, 1, 0}), &enemy.Owner());
    });
    scenes.Register("Next", [](Engine& e) { e.GetWorld().CreateObject("Fresh"); });
    ASSERT_TRUE(scenes.LoadNow("Field"));
    w.StepPhysics(3);
    ASSERT_EQ(w.Count("Bolt-clone"), 1);
    ASSERT_EQ(w.Count("Trail-clone"), 1);

    ASSERT_TRUE(scenes.Load("Next"));
    w.Step();
    EXPECT_EQ(w.Count("Bolt-clone"), 0);
    EXPECT_EQ(w.Count("Hit-clone"), 0);
    EXPECT_EQ(w.Count("Trail-clone"), 0);
    ASSERT_EQ(w.World().SceneRoots().size(), 1u);
    EXPECT_EQ(w.World().SceneRoots()[0]->GetName(), "Fresh");
    w.Step(10);
    EXPECT_EQ(w.World().SceneRoots().size(), 1u);
}
