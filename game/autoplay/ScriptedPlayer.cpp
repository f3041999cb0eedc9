/*
 * Carries out queued build, upgrade and sell orders by scripting mouse input, at most one press or
 * release per frame. BeforeFrame hands the front order to Step, a state machine that waits until
 * the order can go ahead, presses and releases on the slot or tower, does the same on the panel's
 * button, then looks at the slot for the result. The phase lives in the order itself, so a failed
 * attempt returns to waiting while later orders stay queued behind it. Slots are looked up by name
 * on each use, and the shop and HUD are fetched through their instances.
 */
#include "game/autoplay/ScriptedPlayer.h"

#include "game/match/MatchGUIController.h"
#include "game/match/ShopManager.h"
#include "game/towers/GUI_Turret.h"
#include "game/towers/SelectableTower.h"
#include "game/towers/TowerSelectionOptions.h"
#include "game/towers/TurretSelectionGUI.h"
#include "game/towers/TurretSlot.h"
#include "platform/input/ScriptedInput.h"
#include "platform/render/Camera.h"
#include "platform/ui/Ui.h"

namespace game {

using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;

namespace {
constexpr int kPatience = 30;         // frames to wait for the interface before pressing again
constexpr float kSlotTop = 0.3f;      // height of a slot's top above its position
constexpr float kTowerMiddle = 0.6f;  // height of a tower's body above its position
}  // namespace

ScriptedPlayer& ScriptedPlayer::Build(std::string slot, std::string towerName) {
    m_orders.push_back({Kind::Build, std::move(slot), std::move(towerName)});
    return *this;
}
ScriptedPlayer& ScriptedPlayer::Upgrade(std::string slot) {
    m_orders.push_back({Kind::Upgrade, std::move(slot), {}});
    return *this;
}
ScriptedPlayer& ScriptedPlayer::Sell(std::string slot) {
    m_orders.push_back({Kind::Sell, std::move(slot), {}});
    return *this;
}

void ScriptedPlayer::BeforeFrame() {
    if (!m_orders.empty()) Step(m_orders.front());
}

TurretSlot* ScriptedPlayer::FindSlot(const std::string& name) {
    SceneObject* o = m_engine.GetWorld().Find(name);
    return o ? o->GetComponent<TurretSlot>() : nullptr;
}

SelectableTower* ScriptedPlayer::TowerOn(TurretSlot& slot) {
    // The turret reference counts only while the slot is not marked empty, so callers get null for
    // a free slot even if a reference remains.
    SceneObject* t = slot.slotTurret.Get();
    return t && !slot.isEmpty ? t->GetComponent<SelectableTower>() : nullptr;
}

std::int32_t ScriptedPlayer::Coins() const {
    const ShopManager* shop = ShopManager::instance.Get();
    return shop ? shop->currentCoins : 0;
}

bool ScriptedPlayer::ScreenPoint(Vec3 world, Vec2& out) {
    const engine::Camera* camera = engine::Camera::Main(m_engine.GetWorld());
    if (!camera) return false;
    const Vec3 p = camera->WorldToScreen(world);
    out = {p.x, p.y};
    // The point is already written to `out` when this test on depth rejects it, so callers must go
    // by the return value.
    return p.z > 0;
}

void ScriptedPlayer::Click(Vec2 at, bool press) {
    engine::ScriptedInput& input = engine::Input::Of(m_engine).Scripted();
    input.SetMousePosition(at);
    if (press)
        input.PressMouse();
    else
        input.ReleaseMouse();
}

/// The build-panel entry or options-panel button the order presses, once it is on screen.
SceneObject* ScriptedPlayer::Button(const Order& order) {
    MatchGUIController* hud = MatchGUIController::instance.Get();
    if (!hud) return nullptr;
    if (order.kind == Kind::Build) {
        TurretSelectionGUI* panel = hud->turretSelectionPanel.Get();
        // The panel must be open for this order's slot; otherwise an entry pressed on a panel
        // showing another slot could build there.
        if (!panel || !panel->Owner().ActiveInHierarchy() || panel->turretSlot.Get() != FindSlot(order.slot))
            return nullptr;
        for (GUI_Turret* entry : panel->Owner().GetComponentsInChildren<GUI_Turret>())
            if (entry->turretPrefab && entry->turretPrefab->GetName() == order.tower) return &entry->Owner();
        return nullptr;
    }
    SceneObject* panel = hud->towerSelectionOptions.Get();
    auto* options = panel ? panel->GetComponent<TowerSelectionOptions>() : nullptr;
    TurretSlot* slot = FindSlot(order.slot);
    if (!options || !panel->ActiveInHierarchy() || !slot || options->targetTower.Get() != TowerOn(*slot))
        return nullptr;
    if (order.kind == Kind::Upgrade) return options->upgradeButton.Get();
    // For a sale, the first button that is not the upgrade button is taken, so adding another
    // button ahead of it in the panel would change what gets pressed.
    for (auto* button : panel->GetComponentsInChildren<engine::UiButton>())
        if (&button->Owner() != options->upgradeButton.Get()) return &button->Owner();
    return nullptr;
}

bool ScriptedPlayer::Ready(Order& order) {
    TurretSlot* slot = FindSlot(order.slot);
    // No order starts while the time scale is 0; it stays in Wait and is asked again next frame.
    if (!slot || m_engine.GetTime().TimeScale() == 0) return false;
    if (order.kind == Kind::Build) {
        if (!slot->isEmpty) return false;
        MatchGUIController* hud = MatchGUIController::instance.Get();
        TurretSelectionGUI* panel = hud ? hud->turretSelectionPanel.Get() : nullptr;
        if (!panel) return false;
        // The price comes from the entry's prefab, so it is known before the panel has been opened
        // for the slot. With a buyPrice of 60, 60 coins let the order start and 59 keep it
        // waiting.
        for (GUI_Turret* entry : panel->Owner().GetComponentsInChildren<GUI_Turret>(true)) {
            const SceneObject* prefab = entry->turretPrefab.Get();
            const auto* record = prefab ? prefab->GetComponent<SelectableTower>() : nullptr;
            if (record && prefab->GetName() == order.tower) return Coins() >= record->buyPrice;
        }
        return false;
    }
    const SelectableTower* tower = TowerOn(*slot);
    if (!tower || tower->IsInactive()) return false;
    return order.kind == Kind::Sell || (tower->CanUpgrade() && Coins() >= tower->upgradePrice);
}

bool ScriptedPlayer::Took(const Order& order) {
    TurretSlot* slot = FindSlot(order.slot);
    if (!slot) return false;
    switch (order.kind) {
        case Kind::Build: return !slot->isEmpty;
        // An upgrade is recognised by the slot holding a different object than the one kept in
        // `before`; no level is compared.
        case Kind::Upgrade: return slot->slotTurret.Get() != order.before.Get();
        case Kind::Sell: return slot->isEmpty;
    }
    return false;
}

void ScriptedPlayer::Step(Order& order) {
    TurretSlot* slot = FindSlot(order.slot);
    switch (order.phase) {
        case Phase::Wait:
            if (!Ready(order)) return;
            // Has to be stored before the first press, since Took compares against it after the
            // last one.
            order.before = slot->slotTurret;
            order.phase = Phase::PressWorld;
            [[fallthrough]];
        case Phase::PressWorld: {
            Vec3 target = slot->GetTransform().Position() + Vec3{0, kSlotTop, 0};
            if (order.kind != Kind::Build)
                target = TowerOn(*slot)->GetTransform().Position() + Vec3{0, kTowerMiddle, 0};
            Vec2 at;
            // Without a usable screen point no input is written and the phase stays, so the same
            // press is tried next frame.
            if (!ScreenPoint(target, at)) return;
            Click(at, true);
            order.phase = Phase::ReleaseWorld;
            return;
        }
        case Phase::ReleaseWorld:
            // The release goes into a frame of its own and reuses the mouse position, so it lands
            // where the press did.
            Click(engine::Input::Of(m_engine).MousePosition(), false);
            order.phase = Phase::PressButton;
            order.waited = 0;
            return;
        case Phase::PressButton: {
            SceneObject* button = Button(order);
            const auto box = button ? engine::UiSystem::Of(m_engine).ScreenRect(*button) : std::nullopt;
            if (!box) {
                // The 31st frame in a row without a button sends the order back to Wait, where
                // coins and slot are tested again before the next press.
                if (++order.waited > kPatience) order.phase = Phase::Wait;  // the press did not open it
                return;
            }
            Click(box->Center(), true);
            order.phase = Phase::ReleaseButton;
            return;
        }
        case Phase::ReleaseButton:
            Click(engine::Input::Of(m_engine).MousePosition(), false);
            order.phase = Phase::Check;
            return;
        case Phase::Check: {
            // This runs one call after the button's release, which gives the engine a frame to act
            // on it. An order that did not take is kept and starts over.
            if (!Took(order)) {
                order.phase = Phase::Wait;
                return;
            }
            std::string line = order.kind == Kind::Build     ? "built " + order.tower + " on "
                               : order.kind == Kind::Upgrade ? "upgraded the tower on "
                                                             : "sold the tower on ";
            line += order.slot + ", coins left " + std::to_string(Coins());
            m_journal.push_back(std::move(line));
            // `order` refers to the front element and dangles after this, so the journal line is
            // built first and nothing may use the order below.
            m_orders.pop_front();
            return;
        }
    }
}

}  // namespace game
