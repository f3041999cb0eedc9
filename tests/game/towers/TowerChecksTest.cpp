#include <gtest/gtest.h>

#include <algorithm>

#include "platform/assets/Assets.h"
#include "tests/game/towers/TowerWorld.h"

using namespace engine;
using towers_test::TowerWorld;

namespace {

/// Runs the check rules of `c`'s type (and its bases) and returns the findings' fields.
std::vector<std::string> FieldsFlagged(const Component& c) {
    CheckReport report;
    for (const CheckRule* rule : c.Type().CheckRules()) (*rule)(c, report);
    std::vector<std::string> fields;
    for (const CheckFinding& f : report.Findings()) fields.push_back(f.field);
    return fields;
}

std::vector<std::string> FindingsOf(const std::vector<CheckFinding>& all, const std::string& file) {
    std::vector<std::string> out;
    for (const CheckFinding& f : all)
        if (f.file == file) out.push_back(f.field + ": " + f.message);
    return out;
}

}  // namespace

TEST(TowerChecks, TurretNeedsBarrelsAProjectileTemplateAndAVerticalJointWhenItPitches) {
    TowerWorld w;
    SceneObject& bolt = w.ProjectileTemplate<game::Projectile>("Bolt", 1).Owner();
    SceneObject& notAProjectile = w.Effect("Hit");
    game::AttackTurret& turret = w.Turret("Turret", {0, 0, 0}, &bolt);
    EXPECT_TRUE(FieldsFlagged(turret).empty());

    turret.rotateVertically = true;
    EXPECT_EQ(FieldsFlagged(turret), (std::vector<std::string>{"AttackTurret.rotatingJointVertical"}));
    turret.rotatingJointVertical = turret.barrels[0];
    turret.bulletPrefab = &notAProjectile;
    EXPECT_EQ(FieldsFlagged(turret), (std::vector<std::string>{"AttackTurret.bulletPrefab"}));
    turret.bulletPrefab = nullptr;
    turret.barrels.clear();
    EXPECT_EQ(FieldsFlagged(turret),
              (std::vector<std::string>{"AttackTurret.barrels", "AttackTurret.bulletPrefab"}));
    // A curved projectile and a bare projectile base count as projectile components too.
    turret.barrels.emplace_back(&turret.Owner());
    turret.bulletPrefab = &w.ProjectileTemplate<game::BallisticProjectile>("Shell", 1).Owner();
    EXPECT_TRUE(FieldsFlagged(turret).empty());
}

TEST(TowerChecks, MuzzleFlashNeedsItsSprites) {
    TowerWorld w;
    SceneObject& flash = w.World().CreateTemplate("Flash");
    auto& looper = flash.AddComponent<game::MuzzleLooper>();
    EXPECT_EQ(FieldsFlagged(looper), (std::vector<std::string>{"MuzzleLooper.sprites"}));
    looper.sprites.emplace_back(&w.Keep(std::make_unique<Sprite>()));
    EXPECT_TRUE(FieldsFlagged(looper).empty());
    looper.sprites.emplace_back(nullptr);
    EXPECT_EQ(FieldsFlagged(looper), (std::vector<std::string>{"MuzzleLooper.sprites[1]"}));
}

TEST(TowerChecks, TowerDataFilesLoadAndTheCheckerNamesWhatIsMissing) {
    const std::vector<CheckFinding> findings = CheckAssets(std::string(TOLLKEEP_TEST_DATA) + "/game/towers");
    for (const char* clean :
         {"templates/tower.json", "templates/bolt.json", "templates/shell.json", "templates/hit.json"})
        EXPECT_TRUE(FindingsOf(findings, clean).empty())
            << clean << ": " << ::testing::PrintToString(FindingsOf(findings, clean));
    EXPECT_EQ(
        FindingsOf(findings, "templates/tower_broken.json"),
        (std::vector<std::string>{
            "AttackTurret.barrels: a turret needs at least one barrel",
            "AttackTurret.bulletPrefab: template 'Hit' has no projectile component on its root",
            "AttackTurret.rotatingJointVertical: rotateVertically is on but no vertical joint is set"}));
    EXPECT_EQ(FindingsOf(findings, "templates/tower_unarmed.json"),
              (std::vector<std::string>{"AttackTurret.bulletPrefab: a turret needs a projectile template"}));
    EXPECT_EQ(FindingsOf(findings, "templates/flash_empty.json"),
              (std::vector<std::string>{"MuzzleLooper.sprites: a muzzle flash needs at least one sprite"}));
}

TEST(TowerChecks, TowerTemplateFromFileFiresItsCurvedShells) {
    LogCapture quiet;  // the template's audio source has no clip: a warning per shot
    quiet.SetEcho(false);
    TowerWorld w;
    AssetStore& store = w.GetEngine().Module<AssetStore>();
    store.SetRoot(std::string(TOLLKEEP_TEST_DATA) + "/game/towers");
    SceneObject* tmpl = store.LoadTemplate("templates/tower.json");
    ASSERT_NE(tmpl, nullptr);
    SceneObject& tower = w.World().Clone(*tmpl, Vec3{0, 0, 0}, Quat::Identity());
    auto* turret = tower.GetComponent<game::AttackTurret>();
    ASSERT_NE(turret, nullptr);
    ASSERT_EQ(turret->barrels.size(), 2u);
    // References inside the template point into the clone.
    EXPECT_TRUE(turret->barrels[0]->GetTransform().IsChildOf(tower.GetTransform()));
    EXPECT_EQ(turret->towerType, game::EnemySize::Big);
    // Below the head: the pitch the horizontal joint keeps is within its 30 degrees.
    w.Enemy("E", {0, 0, 3});
    w.StepPhysics(1);
    EXPECT_EQ(turret->CurrentBarrelIndex(), 1);
    EXPECT_EQ(w.Count("Shell-clone"), 1);
    EXPECT_FLOAT_EQ(turret->ReloadCountdown(), 0.75f);
}
