#pragma once
// Plays the match through its real interface, as a player's fingers would: presses and releases
// of the mouse, scripted frame by frame, on the screen points of build slots, build-panel
// entries, towers and the options panel's buttons. Nothing is placed in code: every tower comes
// from a tap on a slot and a press on the panel, paid with the player's coins.
//
// Orders run one after another; each waits until it can be carried out (coins, an empty slot,
// an active tower) and tries again when a press did not take. Call BeforeFrame before every
// frame the engine runs; it writes at most one frame of input.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/core/Core.h"
#include "platform/math/Math.h"

namespace game {

class SelectableTower;
class TurretSlot;

class ScriptedPlayer {
public:
    explicit ScriptedPlayer(engine::Engine& engine) : m_engine(engine) {}

    /// Builds the panel's tower named `towerName` (its template's name) on the slot named `slot`.
    ScriptedPlayer& Build(std::string slot, std::string towerName);
    /// Upgrades the tower on `slot` once.
    ScriptedPlayer& Upgrade(std::string slot);
    /// Sells the tower on `slot`.
    ScriptedPlayer& Sell(std::string slot);

    /// Scripts the input of the next frame.
    void BeforeFrame();
    /// Every order has been carried out.
    bool Done() const { return m_orders.empty(); }
    /// One line per order carried out ("built Twin Gun on Slot Island for 60").
    const std::vector<std::string>& Journal() const { return m_journal; }

private:
    enum class Kind { Build, Upgrade, Sell };
    enum class Phase { Wait, PressWorld, ReleaseWorld, PressButton, ReleaseButton, Check };
    struct Order {
        Kind kind;
        std::string slot;
        std::string tower;
        Phase phase = Phase::Wait;
        int waited = 0;                           // frames spent waiting for the interface to answer a press
        engine::Ref<engine::SceneObject> before;  // the slot's tower when the order began
    };

    void Step(Order& order);
    bool Ready(Order& order);
    engine::SceneObject* Button(const Order& order);
    bool Took(const Order& order);
    void Click(engine::Vec2 at, bool press);
    bool ScreenPoint(engine::Vec3 world, engine::Vec2& out);
    TurretSlot* FindSlot(const std::string& name);
    SelectableTower* TowerOn(TurretSlot& slot);
    std::int32_t Coins() const;

    engine::Engine& m_engine;
    std::deque<Order> m_orders;
    std::vector<std::string> m_journal;
};

}  // namespace game
