/*
 * Tests the data checks for towers in two ways. Some tests build components in memory and run the
 * check rules of their type directly; others run the asset checker over a folder of test data and
 * pick out the findings for one file. One further test loads a template from that folder and lets
 * it fire, to show that the data works in play as well as passing the checks. Most comparisons are
 * of whole lists, so an additional finding or a different order fails them too.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "game/towers/GUI_Turret.h"
#include "game/towers/SelectableTower.h"
#include "game/towers/TurretSlot.h"
#include "platform/assets/Assets.h"
#include "tests/game/towers/TowerWorld.h"

using namespace engine;
using towers_test::TowerWorld;

namespace {

/// Runs the check rules of `c`'s type (and its bases) and returns the findings' fields.
std::vector<std::string> FieldsFlagged(const Component& c) {
    // Keeps the field names and drops the messages, so tests built on this helper don't depend on
    // the wording.
    CheckReport report;
    for (const CheckRule* rule : c.Type().CheckRules()) (*rule)(c, report);
    std::vector<std::string> fields;
    for (const CheckFinding& f : report.Findings()) fields.push_back(f.field);
    return fields;
}

// Narrows the findings of a whole folder to one file, named by its path relative to that folder,
// and keeps their order. Each becomes "field: message", so callers compare the wording too.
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
    // The turret passes as built, so each finding below comes from the one change made just before
    // it.
    EXPECT_TRUE(FieldsFlagged(turret).empty());

    turret.rotateVertically = true;
    EXPECT_EQ(FieldsFlagged(turret), (std::vector<std::string>{"AttackTurret.rotatingJointVertical"}));
    // Another object of the turret serves as the joint; the rule asks for one to be set. With that
    // finding gone, the next check shows the projectile rule alone.
    turret.rotatingJointVertical = turret.barrels[0];
    turret.bulletPrefab = &notAProjectile;
    EXPECT_EQ(FieldsFlagged(turret), (std::vector<std::string>{"AttackTurret.bulletPrefab"}));
    // Without barrels and without a template, both findings are reported in one run: the first
    // doesn't stop the second.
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
    // The list is no longer empty, so the rule for an empty list stays quiet and the empty entry
    // is reported by its index, counted from 0.
    looper.sprites.emplace_back(nullptr);
    EXPECT_EQ(FieldsFlagged(looper), (std::vector<std::string>{"MuzzleLooper.sprites[1]"}));
}

TEST(TowerChecks, TowerDataFilesLoadAndTheCheckerNamesWhatIsMissing) {
    // One run covers the whole folder, and each expectation below reads its own file's part of the
    // result.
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
    // Template paths are relative to this root, so it has to be set before the load.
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
    // The first barrel has fired and the index has moved on to the second of the two.
    EXPECT_EQ(turret->CurrentBarrelIndex(), 1);
    EXPECT_EQ(w.Count("Shell-clone"), 1);
    // The countdown is read after the step that fired, so it shows the full reload time taken from
    // the file.
    EXPECT_FLOAT_EQ(turret->ReloadCountdown(), 0.75f);
}

TEST(TowerChecks, TowerChainsCratesEntriesAndSaleDelaysAreChecked) {
    const std::vector<CheckFinding> findings = CheckAssets(std::string(TOLLKEEP_TEST_DATA) + "/game/towers");
    EXPECT_TRUE(FindingsOf(findings, "templates/chain_1.json").empty())
        << ::testing::PrintToString(FindingsOf(findings, "templates/chain_1.json"));
    EXPECT_EQ(
        FindingsOf(findings, "templates/chain_skip.json"),
        (std::vector<std::string>{
            "SelectableTower.hasUpgrade: nextUpgadePrefab is set but hasUpgrade is off: the options panel "
            "would take the price for nothing",
            "SelectableTower.nextUpgadePrefab: 'Chain 1' has level 1 after level 2; levels count up by "
            "one"}));
    const std::vector<std::string> scene = FindingsOf(findings, "scenes/Towers.json");
    // Looks for one exact finding among the scene's, which may hold others. The remaining tests of
    // file contents compare the full list instead.
    const auto has = [&](const std::string& text) {
        return std::find(scene.begin(), scene.end(), text) != scene.end();
    };
    EXPECT_TRUE(has("GUI_Turret.turretPrefab: the template 'Hit' has no SelectableTower"));
    EXPECT_TRUE(
        has("TurretSlot.cratePrefab: the crate 'Bare Crate' has no first child to mount the tower on"));
    // Chain 2 goes 1 s after its sale; the map's slot closes its crate at 2 s, the scene's at 0.5 s.
    EXPECT_TRUE(has(
        "SelectableTower.destroyDelay: 'Chain 2' (offered in scene Towers) is removed 1 s after a sale, "
        "before slot 'Map Slot' of levels/level.json closes its crate at 2 s: the crate would never close"));
    // Counts findings that begin with this field name: rfind from position 0 can only match at the
    // start. The slot that closes at 0.5 s does so before the 1 s removal, so just the slot at 2 s
    // is reported.
    EXPECT_EQ(
        std::count_if(scene.begin(), scene.end(),
                      [](const std::string& f) { return f.rfind("SelectableTower.destroyDelay", 0) == 0; }),
        1);
}

TEST(TowerChecks, ATowerRecordNeedsItsTurretAndAnUpgradeChainWithoutCycles) {
    TowerWorld w;
    SceneObject& bolt = w.ProjectileTemplate<game::Projectile>("Bolt", 1).Owner();
    SceneObject& ring = w.Effect("Ring");
    // Makes a record that passes its own rules, with an armed turret and a range indicator, so
    // that the tests below see only what the upgrade links do.
    auto tower = [&](const std::string& name, int level) -> game::SelectableTower& {
        SceneObject& t = w.World().CreateTemplate(name);
        auto& turret = t.AddComponent<game::AttackTurret>();
        turret.bulletPrefab = &bolt;
        turret.barrels.emplace_back(&t);
        auto& record = t.AddComponent<game::SelectableTower>();
        record.level = level;
        record.rangeIndicatorPrefab = &ring;
        return record;
    };
    game::SelectableTower& a = tower("A", 1);
    game::SelectableTower& b = tower("B", 2);
    a.hasUpgrade = b.hasUpgrade = true;
    a.nextUpgadePrefab = &b.Owner();
    // A at level 1 leads to B at level 2, as the counting rule wants. B's own empty link is not
    // reported here, since the rules are run for A.
    EXPECT_TRUE(FieldsFlagged(a).empty());
    // A leads to B and B back to A, so following the chain from A never reaches an end. The
    // finding is on A's link although the last change was made to B.
    b.nextUpgadePrefab = &a.Owner();  // back to the start
    EXPECT_EQ(FieldsFlagged(a), (std::vector<std::string>{"SelectableTower.nextUpgadePrefab"}));
    b.nextUpgadePrefab = nullptr;
    SceneObject& bare = w.World().CreateTemplate("Bare");
    auto& lone = bare.AddComponent<game::SelectableTower>();
    // A missing turret concerns the record as a whole, so it is filed under the type's name with
    // no field after it.
    EXPECT_EQ(FieldsFlagged(lone),
              (std::vector<std::string>{"SelectableTower", "SelectableTower.rangeIndicatorPrefab"}));
}
