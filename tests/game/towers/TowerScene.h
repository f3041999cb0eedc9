/*
 * Sets up a whole playable match in memory and gives tests short ways to act on it and read the
 * outcome. The constructor makes the templates first, then the live scene that refers to them,
 * then runs one frame so that components are started before a test touches them. Tests act through
 * the build panel or through scripted mouse presses, step frames until delays have run out, and
 * then look at the slots, the labels and the recorded analytics. All of it shares one TowerWorld,
 * which owns the engine and its clock.
 */
#pragma once
// A small match for the tower tests: a camera looking down on two build slots, the shop, the HUD
// with its build panel and options panel (labels, level marks and the upgrade button), the tower
// selector, a crate template with a mount point and a state machine taking "Open" and "Close",
// and a chain of three tower templates (damage 10 -> 15 -> 18, reload 1 -> 0.8 -> 1.5, range
// 6 -> 6.5 -> 6). Frames last 0.25 s so inactive times count down in whole frames.
#include <memory>
#include <string>
#include <vector>

#include "app/EngineSetup.h"
#include "game/match/MatchGUIController.h"
#include "game/match/ShopManager.h"
#include "game/towers/CrateAnimationEventListener.h"
#include "game/towers/RangeIndicatorAnimator.h"
#include "game/towers/SelectableTower.h"
#include "game/towers/TowerSelectionOptions.h"
#include "game/towers/TowerSelector.h"
#include "game/towers/TurretSelectionGUI.h"
#include "game/towers/TurretSlot.h"
#include "platform/anim/Anim.h"
#include "platform/input/ScriptedInput.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/sdk/Sdk.h"
#include "tests/game/towers/TowerWorld.h"

namespace towers_test {

inline constexpr float kTowerFrame = 0.25f;

class TowerScene {
public:
    explicit TowerScene(std::int32_t coins = 1000) : w(kTowerFrame) {
        log.SetEcho(false);
        // Camera and input get the same size, because PressAt takes a point from the camera and
        // hands it to the input unchanged.
        engine::Camera::SetScreenSize({1280, 720});
        engine::Input::Of(w.GetEngine()).SetScreenSize(1280, 720);
        app::WireTapHook(w.GetEngine());
        // Must come before BuildScene: Slot() copies the `crate` pointer into each slot, and that
        // pointer is null until the templates exist.
        BuildTemplates();
        BuildScene(coins);
        w.Step();  // start hooks
    }

    engine::World& World() { return w.World(); }
    engine::ScriptedInput& Script() { return engine::Input::Of(w.GetEngine()).Scripted(); }
    void Step(int frames = 1) { w.Step(frames); }
    std::int32_t Coins() const { return shop->currentCoins; }

    /// Builds `tower` on `slot` through the panel, as the buttons do.
    engine::SceneObject* Build(game::TurretSlot& s, engine::SceneObject& tower) {
        // BuildTurret is passed just the tower, so the panel has to be told the slot beforehand.
        // No frame is run here; the result is whatever the slot holds straight after the call,
        // null if it holds nothing.
        panel->turretSlot = &s;
        panel->BuildTurret(&tower);
        return s.slotTurret.Get();
    }
    // Null has two meanings here: the slot is empty, or its object carries no SelectableTower.
    game::SelectableTower* TowerOn(game::TurretSlot& s) {
        engine::SceneObject* t = s.slotTurret.Get();
        return t ? t->GetComponent<game::SelectableTower>() : nullptr;
    }
    /// Steps until the tower on `s` is active (and its turret back on).
    void WaitActive(game::TurretSlot& s) {
        // An empty slot counts as not ready, so this also waits for a tower still to appear. The
        // wait stops after 40 frames (10 s) without reporting anything, so a test that depends on
        // the tower being active has to check it.
        for (int i = 0; i < 40 && (!TowerOn(s) || TowerOn(s)->IsInactive()); ++i) Step();
        // This frame runs in every case, even when the tower was active on entry and the loop did
        // not step at all.
        Step();
    }

    /// A press and release of the mouse at the screen point of `world`, over two frames.
    void PressAt(engine::Vec3 world) {
        // The screen point is worked out once, before the press, so the release happens at the
        // same place even if something moves in between.
        const engine::Vec3 p = camera->WorldToScreen(world);
        Script().SetMousePosition({p.x, p.y}).PressMouse();
        Step();
        Script().ReleaseMouse();
        Step();
    }
    /// Indicators alive (clones of the range-indicator template).
    int Indicators() { return w.Count("Range-clone"); }

    // Names come in the order they were recorded; records of other kinds are left out.
    std::vector<std::string> DesignEvents() const {
        std::vector<std::string> names;
        for (const auto& r : analytics->Records())
            if (r.kind == engine::RecordingAnalytics::Kind::Design) names.push_back(r.name);
        return names;
    }

    // Members are built from top to bottom and destroyed in reverse. The log capture and the
    // analytics recorder stand before `w`, so they are in place while the world is built and are
    // still there when it is torn down.
    engine::LogCapture log;
    std::shared_ptr<engine::RecordingAnalytics> analytics = std::make_shared<engine::RecordingAnalytics>();
    // Initialised from `analytics`, so it has to stay declared after it.
    engine::sdk::ScopedAnalytics scopedAnalytics{analytics};
    TowerWorld w;
    engine::AnimationController crateController, towerController;

    // Templates, set once by BuildTemplates; `mount` is the child inside the crate template, not
    // the one in a spawned crate.
    engine::SceneObject *crate = nullptr, *mount = nullptr, *indicator = nullptr, *bullet = nullptr;
    engine::SceneObject *level1 = nullptr, *level2 = nullptr, *level3 = nullptr;
    // From here on the members are Refs to live scene objects, which test false once their object
    // is gone.
    engine::Ref<engine::Camera> camera;
    engine::Ref<game::ShopManager> shop;
    engine::Ref<game::MatchGUIController> hud;
    engine::Ref<game::TurretSelectionGUI> panel;
    engine::Ref<game::TowerSelectionOptions> options;
    engine::Ref<game::TowerSelector> selector;
    engine::Ref<game::TurretSlot> slot, otherSlot;
    engine::Ref<engine::UiText> name, sell, upgrade, damage, reload, range, nextDamage, nextReload, nextRange,
        buttonText;
    engine::Ref<engine::SceneObject> upgradeButton, interfaceBlock;
    std::vector<engine::Ref<engine::SceneObject>> marks, nextMarks;

private:
    // Makes one tower template. `bullet` and `indicator` must be set already, since their pointers
    // are copied here. Prices follow the level: selling gives 40, 80 and 120, upgrading costs 50,
    // 100 and 150, while the buying price stays 100.
    engine::SceneObject& Tower(const std::string& n, std::int32_t level, std::int32_t damageValue,
                               float reloadTime, float rangeValue) {
        engine::SceneObject& t = w.World().CreateTemplate(n);
        auto& box = t.AddComponent<engine::BoxCollider>();
        box.SetSize({1, 1, 1});
        // Half the height, so the box stands on the tower's origin and reaches from y = 0 to 1.
        box.SetCenter({0, 0.5f, 0});
        t.AddComponent<engine::AnimationStateMachine>().controller = &towerController;
        auto& turret = t.AddComponent<game::AttackTurret>();
        turret.damage = damageValue;
        turret.reloadTime = reloadTime;
        turret.range = rangeValue;
        turret.bulletPrefab = bullet;
        // The tower's own root serves as its single barrel, so no child object is needed.
        turret.barrels.emplace_back(&t);
        auto& record = t.AddComponent<game::SelectableTower>();
        record.level = level;
        record.turretName = n;
        record.buyPrice = 100;
        record.sellPrice = 40 * level;
        record.upgradePrice = 50 * level;
        record.spawnInactiveDelay = 1.5f;
        record.upgradeInactiveDelay = 0.5f;
        record.destroyDelay = 2;
        record.rangeIndicatorPrefab = indicator;
        return t;
    }

    void BuildTemplates() {
        for (const char* trigger : {"Open", "Close"})
            crateController.parameters.push_back({trigger, engine::AnimationParameterKind::Trigger});
        // One state and no transitions: the triggers can be set by name, but no state change
        // follows from them. The tower controller below is built the same way.
        crateController.states.push_back({"Idle", {}, 1});
        for (const char* trigger : {"Spawn", "Despawn", "shoot"})
            towerController.parameters.push_back({trigger, engine::AnimationParameterKind::Trigger});
        towerController.states.push_back({"Idle", {}, 1});

        crate = &w.World().CreateTemplate("Crate");
        crate->AddComponent<engine::AnimationStateMachine>().controller = &crateController;
        crate->AddComponent<game::CrateAnimationEventListener>();
        mount = &w.World().CreateObject("Mount", &crate->GetTransform());
        mount->GetTransform().SetLocalPosition({0.3f, 2, -0.4f});  // wherever: the tower's place ignores it

        indicator = &w.World().CreateTemplate("Range");
        indicator->GetTransform().SetLocalScale({0.5f, 0.5f, 1});
        indicator->AddComponent<engine::SpriteRenderer>().color = {1, 1, 1, 0.6f};
        auto& pulse = indicator->AddComponent<game::RangeIndicatorAnimator>();
        pulse.alphaDifference = 0.3f;
        pulse.cycleSpeed = 0.4f;

        bullet = &w.ProjectileTemplate<game::Projectile>("Bullet", 1).Owner();
        // Level 3 hits harder than level 2 but reloads more slowly and reaches less far, so the
        // upgrade figures include changes for the worse as well as for the better.
        level3 = &Tower("Gun L3", 3, 18, 1.5f, 6);
        level2 = &Tower("Gun L2", 2, 15, 0.8f, 6.5f);
        level1 = &Tower("Gun L1", 1, 10, 1, 6);
        // Links are set once all three templates exist. Level 3 gets none, which ends the chain.
        Record(*level1).hasUpgrade = true;
        Record(*level1).nextUpgadePrefab = level2;
        Record(*level2).hasUpgrade = true;
        Record(*level2).nextUpgadePrefab = level3;
    }

    // Dereferences without a check, so pass it only objects made by Tower().
    static game::SelectableTower& Record(engine::SceneObject& t) {
        return *t.GetComponent<game::SelectableTower>();
    }

    engine::UiText& Label(engine::SceneObject& parent, const std::string& n) {
        // Labels do not catch the pointer: only the block in the corner is interface to press on.
        auto& label = w.World().CreateObject(n, &parent.GetTransform()).AddComponent<engine::UiText>();
        label.hitTarget = false;
        return label;
    }

    game::TurretSlot& Slot(const std::string& n, engine::Vec3 at) {
        engine::SceneObject& o = w.World().CreateObject(n);
        o.GetTransform().SetPosition(at);
        auto& box = o.AddComponent<engine::BoxCollider>();
        box.SetSize({1.6f, 0.3f, 1.6f});
        // Half of 0.3, so the box lies on the ground from y = 0 to 0.3. With a width of 1.6, Slot
        // A covers x from -3.8 to -2.2 and Slot B from 2.2 to 3.8, leaving a wide gap between
        // them.
        box.SetCenter({0, 0.15f, 0});
        auto& s = o.AddComponent<game::TurretSlot>();
        s.cratePrefab = crate;
        s.crateSpawnOffset = {0, 0.25f, 0};
        s.crateCloseAnimationDelay = 1;
        return s;
    }

    void BuildScene(std::int32_t coins) {
        engine::SceneObject& cam = w.World().CreateObject("Main Camera");
        cam.GetTransform().SetPosition({0, 12, -6});
        // Pitched 60 degrees down from a height of 12, the view's centre meets the ground about
        // 6.9 ahead of the camera, near z = 0.9, which keeps both slots at z = 0 close to the
        // middle.
        cam.GetTransform().SetRotation(engine::Quat::Euler(60, 0, 0));
        auto& c = cam.AddComponent<engine::Camera>();
        c.isMain = true;
        camera = &c;

        auto& s = w.World().CreateObject("Shop").AddComponent<game::ShopManager>();
        s.startingCoins = coins;
        shop = &s;

        engine::SceneObject& hudObject = w.World().CreateObject("HUD");
        // Same as the screen size set in the constructor, so the block's 200 by 200 units match
        // screen pixels.
        hudObject.AddComponent<engine::UiCanvas>().referenceResolution = {1280, 720};
        auto& h = hudObject.AddComponent<game::MatchGUIController>();
        hud = &h;
        // An interface element over the bottom-left corner of the screen.
        interfaceBlock = &w.World().CreateObject("Block", &hudObject.GetTransform());
        auto& rect = interfaceBlock->AddComponent<engine::UiRect>();
        // With anchors and pivot all at (0, 0), the block grows right and up from the corner: a
        // press at (100, 100) lands on it, one at (300, 300) does not.
        rect.SetAnchors({0, 0}, {0, 0});
        rect.pivot = {0, 0};
        rect.size = {200, 200};
        interfaceBlock->AddComponent<engine::UiImage>();

        engine::SceneObject& panelObject = w.World().CreateObject("Build Panel", &hudObject.GetTransform());
        panel = &panelObject.AddComponent<game::TurretSelectionGUI>();
        // Hidden before the constructor's first frame, as the options panel is below, so a match
        // starts with both closed.
        panelObject.SetActive(false);
        h.turretSelectionPanel = panel;

        engine::SceneObject& optionsObject = w.World().CreateObject("Options", &hudObject.GetTransform());
        auto& o = optionsObject.AddComponent<game::TowerSelectionOptions>();
        options = &o;
        name = &Label(optionsObject, "Name");
        sell = &Label(optionsObject, "Sell");
        upgrade = &Label(optionsObject, "UpgradePrice");
        damage = &Label(optionsObject, "Damage");
        reload = &Label(optionsObject, "Reload");
        range = &Label(optionsObject, "Range");
        nextDamage = &Label(optionsObject, "NextDamage");
        nextReload = &Label(optionsObject, "NextReload");
        nextRange = &Label(optionsObject, "NextRange");
        upgradeButton = &w.World().CreateObject("Upgrade", &optionsObject.GetTransform());
        upgradeButton->AddComponent<engine::UiButton>();
        buttonText = &Label(*upgradeButton, "Label");
        // One mark for each of the three tower levels, index 0 standing first, in a row for the
        // current level and a row for the next.
        for (int i = 0; i < 3; ++i) {
            marks.emplace_back(
                &w.World().CreateObject("Mark" + std::to_string(i), &optionsObject.GetTransform()));
            nextMarks.emplace_back(
                &w.World().CreateObject("Next" + std::to_string(i), &optionsObject.GetTransform()));
        }
        o.turretName = name;
        o.sellPriceText = sell;
        o.upgradePriceText = upgrade;
        o.upgradeButton = upgradeButton;
        o.upgradeButtonTexts = {buttonText};
        o.GUI_CurrentAttackDamage = damage;
        o.GUI_CurrentAttackSpeed = reload;
        o.GUI_CurrentRange = range;
        o.GUI_NextAttackDamage = nextDamage;
        o.GUI_NextAttackSpeed = nextReload;
        o.GUI_NextRange = nextRange;
        o.currentTurretLevelLabel = marks;
        o.nextTurretLevelLabel = nextMarks;
        // The HUD is given the options object itself here, whereas for the build panel it holds
        // the component.
        h.towerSelectionOptions = &optionsObject;
        optionsObject.SetActive(false);

        selector = &w.World().CreateObject("Selector").AddComponent<game::TowerSelector>();
        slot = &Slot("Slot A", {-3, 0, 0});
        otherSlot = &Slot("Slot B", {3, 0, 0});
    }
};

}  // namespace towers_test
