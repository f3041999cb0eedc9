#include "game/autoplay/AutoPlayer.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "game/enemies/PathTile.h"
#include "game/match/MatchGUIController.h"
#include "game/towers/GUI_Turret.h"
#include "game/towers/SelectableTower.h"
#include "game/towers/TowerSelectionOptions.h"
#include "platform/render/Camera.h"
#include "platform/ui/Ui.h"

namespace game {

using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;

namespace {
constexpr const char* kSlotTag = "Slot";
constexpr float kReach = 7.5f;        // how far a player guesses a tower covers
constexpr float kSlotTop = 0.3f;      // the slot's top above its position
constexpr float kTowerMiddle = 0.6f;  // a tower's body above its position
constexpr float kTowerNear = 2.0f;    // a tower this close to a slot stands on it
constexpr int kPatience = 30;         // frames to wait for a panel or a purchase to show
constexpr int kMaxFailures = 8;       // presses on a slot that opened nothing before it is left
constexpr int kMaxLevel = 3;
constexpr float kKeepWeight = 3;
constexpr const char* kKeepName = "Keep";
const char* const kKinds[] = {"Twin Gun", "Bolt Thrower", "Mortar"};

float FlatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

bool Shown(const SceneObject* o) { return o && o->ActiveInHierarchy(); }

std::optional<int> NumberIn(const engine::UiText* text) {
    if (!text) return std::nullopt;
    const std::string& s = text->GetText();
    const auto digit = s.find_first_of("0123456789");
    if (digit == std::string::npos) return std::nullopt;
    int value = 0;
    std::from_chars(s.data() + digit, s.data() + s.size(), value);
    return value;
}
}  // namespace

std::optional<AutoPlayer::Strategy> AutoPlayer::StrategyNamed(std::string_view name) {
    if (name == "greedy") return Strategy::Greedy;
    if (name == "idle") return Strategy::Idle;
    return std::nullopt;
}

const char* AutoPlayer::NameOf(Strategy strategy) { return strategy == Strategy::Greedy ? "greedy" : "idle"; }

std::string AutoPlayer::StrategyNames() { return "greedy, idle"; }

AutoPlayer::AutoPlayer(engine::Engine& engine, Strategy strategy, Pointer pointer)
    : m_engine(engine), m_strategy(strategy), m_pointer(std::move(pointer)) {}

void AutoPlayer::BeforeFrame() {
    if (m_strategy == Strategy::Idle || MatchOver() || !LookAtMap()) return;
    switch (m_phase) {
        case Phase::Choose: Choose(); return;
        case Phase::ReleaseWorld:
            Press(m_last, false);
            m_phase = Phase::WaitPanel;
            m_waited = 0;
            return;
        case Phase::WaitPanel: WaitPanel(); return;
        case Phase::PressButton: return;  // pressed in WaitPanel
        case Phase::ReleaseButton:
            Press(m_last, false);
            m_phase = Phase::Confirm;
            m_waited = 0;
            return;
        case Phase::Confirm: Confirm(); return;
    }
}

/// The slots on the map and how much road each sees, once the match shows them.
bool AutoPlayer::LookAtMap() {
    if (m_looked) return true;
    const engine::World& world = m_engine.GetWorld();
    const std::vector<SceneObject*> slots = world.FindAllWithTag(kSlotTag);
    if (slots.empty() || !engine::Camera::Main(world) || !MatchGUIController::instance.Get()) return false;
    // Every road leads to the keep, so the road near it carries the most enemies: a tile there
    // counts up to kKeepWeight times one at the far end.
    const std::vector<PathTile*> tiles = world.FindAll<PathTile>();
    const SceneObject* keep = world.Find(kKeepName);
    const Vec3 keepAt = keep ? keep->GetTransform().Position() : Vec3{};
    float farthest = 1;
    for (const PathTile* tile : tiles)
        farthest = std::max(farthest, FlatDistance(tile->GetTransform().Position(), keepAt));
    for (SceneObject* o : slots) {
        Slot slot{o->GetName(), {}, o->GetTransform().Position()};
        float score = 0;
        for (const PathTile* tile : tiles) {
            const Vec3 at = tile->GetTransform().Position();
            if (FlatDistance(at, slot.position) > kReach) continue;
            score += keep ? 1 + (kKeepWeight - 1) * (1 - FlatDistance(at, keepAt) / farthest) : 1;
        }
        slot.roadInReach = static_cast<int>(std::lround(score * 10));
        m_slots.push_back(std::move(slot));
    }
    std::stable_sort(m_slots.begin(), m_slots.end(),
                     [](const Slot& a, const Slot& b) { return a.roadInReach > b.roadInReach; });
    m_looked = true;
    return true;
}

/// Three towers of the three kinds first; then an upgrade of the lowest tower and a new tower
/// in turn, whichever is there to do.
bool AutoPlayer::NextAction(Action& out) const {
    std::optional<std::size_t> freeSlot, lowest;
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        const Slot& s = m_slots[i];
        if (s.failures >= kMaxFailures) continue;
        if (s.level == 0 && !freeSlot) freeSlot = i;
        if (s.level > 0 && s.level < kMaxLevel && !s.maxed && (!lowest || s.level < m_slots[*lowest].level))
            lowest = i;
    }
    const bool build = freeSlot && (m_builds < 3 || !m_upgradeNext || !lowest);
    if (build) {
        out = {true, *freeSlot, kKinds[m_builds % 3]};
        return true;
    }
    if (!lowest) return false;
    out = {false, *lowest, {}};
    return true;
}

std::string AutoPlayer::PriceKey(const Action& action) const {
    if (action.build) return action.tower;
    const Slot& slot = m_slots[action.slot];
    return slot.tower + " " + std::to_string(slot.level);
}

void AutoPlayer::Choose() {
    if (!NextAction(m_action)) return;
    // A price seen before is waited for without opening the panel; an unknown one is looked up.
    const auto known = m_prices.find(PriceKey(m_action));
    const std::optional<int> coins = CoinsOnScreen();
    if (known != m_prices.end() && (!coins || *coins < known->second)) return;
    const Slot& slot = m_slots[m_action.slot];
    Vec3 target = slot.position + Vec3{0, kSlotTop, 0};
    if (!m_action.build) {
        const std::optional<Vec3> tower = TowerOn(slot);
        if (!tower) return;
        target = *tower + Vec3{0, kTowerMiddle, 0};
    }
    if (!ScreenPoint(target, m_last)) {
        m_slots[m_action.slot].failures = kMaxFailures;
        return;
    }
    Press(m_last, true);
    m_phase = Phase::ReleaseWorld;
}

void AutoPlayer::WaitPanel() {
    int price = 0;
    bool noUpgrade = false;
    SceneObject* button = ButtonOnScreen(price, noUpgrade);
    if (noUpgrade) {
        m_slots[m_action.slot].maxed = true;
        m_phase = Phase::Choose;
        return;
    }
    if (!button) {
        if (++m_waited > kPatience) {
            ++m_slots[m_action.slot].failures;
            m_phase = Phase::Choose;
        }
        return;
    }
    // The first time a price shows, the panel stays open while the coins come in.
    m_prices[PriceKey(m_action)] = price;
    const std::optional<int> coins = CoinsOnScreen();
    if (!coins || *coins < price) return;
    const auto box = engine::UiSystem::Of(m_engine).ScreenRect(*button);
    if (!box) return;
    m_price = price;
    m_coinsBefore = *coins;
    m_last = box->Center();
    Press(m_last, true);
    m_phase = Phase::ReleaseButton;
}

void AutoPlayer::Confirm() {
    // A purchase shows as a drop of the coins; kill rewards are far below any price.
    const std::optional<int> coins = CoinsOnScreen();
    if (coins && *coins < m_coinsBefore) {
        Slot& slot = m_slots[m_action.slot];
        ++slot.level;
        if (m_action.build) slot.tower = m_action.tower;
        m_journal.push_back((m_action.build ? "built " + m_action.tower + " on " : "upgraded the tower on ") +
                            slot.name + ", coins left " + std::to_string(*coins));
        if (m_action.build) ++m_builds;
        if (m_builds >= 3) m_upgradeNext = m_action.build;
        m_phase = Phase::Choose;
        return;
    }
    if (++m_waited > kPatience) m_phase = Phase::Choose;
}

SceneObject* AutoPlayer::ButtonOnScreen(int& price, bool& noUpgrade) const {
    MatchGUIController* hud = MatchGUIController::instance.Get();
    if (!hud) return nullptr;
    if (m_action.build) {
        TurretSelectionGUI* panel = hud->turretSelectionPanel.Get();
        if (!panel || !Shown(&panel->Owner())) return nullptr;
        for (GUI_Turret* entry : panel->Owner().GetComponentsInChildren<GUI_Turret>()) {
            if (!entry->turretName || entry->turretName->GetText() != m_action.tower) continue;
            const std::optional<int> printed = NumberIn(entry->priceText.Get());
            if (!printed) return nullptr;
            price = *printed;
            return &entry->Owner();
        }
        return nullptr;
    }
    SceneObject* panel = hud->towerSelectionOptions.Get();
    const auto* options = panel ? panel->GetComponent<TowerSelectionOptions>() : nullptr;
    if (!options || !Shown(panel)) return nullptr;
    SceneObject* upgrade = options->upgradeButton.Get();
    if (!Shown(upgrade)) {
        noUpgrade = true;
        return nullptr;
    }
    const std::optional<int> printed = NumberIn(options->upgradePriceText.Get());
    if (!printed) return nullptr;
    price = *printed;
    return upgrade;
}

bool AutoPlayer::MatchOver() const {
    const MatchGUIController* hud = MatchGUIController::instance.Get();
    return !hud || Shown(hud->victoryPanel.Get()) || Shown(hud->defeatPanel.Get());
}

std::optional<int> AutoPlayer::CoinsOnScreen() const {
    const MatchGUIController* hud = MatchGUIController::instance.Get();
    return hud ? NumberIn(hud->coins.Get()) : std::nullopt;
}

bool AutoPlayer::ScreenPoint(Vec3 world, Vec2& out) const {
    const engine::Camera* camera = engine::Camera::Main(m_engine.GetWorld());
    if (!camera) return false;
    const Vec3 p = camera->WorldToScreen(world);
    out = {p.x, p.y};
    return p.z > 0;
}

/// Where the tower standing on the slot is seen.
std::optional<Vec3> AutoPlayer::TowerOn(const Slot& slot) const {
    std::optional<Vec3> best;
    for (const SelectableTower* tower : m_engine.GetWorld().FindAll<SelectableTower>()) {
        const Vec3 at = tower->GetTransform().Position();
        if (FlatDistance(at, slot.position) <= kTowerNear) best = at;
    }
    return best;
}

void AutoPlayer::Press(Vec2 at, bool down) {
    m_last = at;
    m_pointer(at, down);
}

}  // namespace game
