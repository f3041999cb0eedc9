#pragma once
// A bot that plays a match as a person at the screen would. It looks only at what the screen
// shows (the HUD's coin text, the build slots, path tiles and towers where they stand, the
// panels and the prices printed on them) and acts only through pointer presses and releases at
// screen points. It never calls into the match.
//
// Strategies: "greedy" builds on the slots that see the most road, a gun, a bolt thrower and a
// mortar first, then upgrades and builds in turn, each as soon as the coins on screen pay for it;
// "idle" presses nothing.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Core.h"
#include "platform/math/Math.h"

namespace game {

class AutoPlayer {
public:
    enum class Strategy { Greedy, Idle };
    /// The strategy called `name` ("greedy", "idle"); nothing for another name.
    static std::optional<Strategy> StrategyNamed(std::string_view name);
    static const char* NameOf(Strategy strategy);
    /// The names, comma-separated, for messages.
    static std::string StrategyNames();

    /// Presses (`down`) or releases the primary pointer at a screen point (pixels, origin
    /// bottom-left).
    using Pointer = std::function<void(engine::Vec2 at, bool down)>;

    AutoPlayer(engine::Engine& engine, Strategy strategy, Pointer pointer);

    /// Looks at the screen and writes at most one pointer event for the next frame.
    void BeforeFrame();
    /// One line per purchase seen through ("built Twin Gun on Slot 3, coins left 240").
    const std::vector<std::string>& Journal() const { return m_journal; }

private:
    enum class Phase { Choose, ReleaseWorld, WaitPanel, PressButton, ReleaseButton, Confirm };
    struct Slot {
        std::string name;
        std::string tower;  // the kind the bot built there
        engine::Vec3 position;
        int roadInReach = 0;  // path tiles within a tower's reach
        int level = 0;        // of the tower the bot built there; 0: empty
        bool maxed = false;   // its options panel shows no upgrade
        int failures = 0;     // presses on it that opened nothing
    };
    struct Action {
        bool build = true;
        std::size_t slot = 0;
        std::string tower;  // the build panel's entry name
    };

    bool LookAtMap();
    bool NextAction(Action& out) const;
    /// What the action's price is remembered under: the kind, and for an upgrade its level.
    std::string PriceKey(const Action& action) const;
    void Choose();
    void WaitPanel();
    void Confirm();
    /// The entry or button the action presses, with its printed price, once its panel shows.
    engine::SceneObject* ButtonOnScreen(int& price, bool& noUpgrade) const;
    bool MatchOver() const;
    std::optional<int> CoinsOnScreen() const;
    bool ScreenPoint(engine::Vec3 world, engine::Vec2& out) const;
    std::optional<engine::Vec3> TowerOn(const Slot& slot) const;
    void Press(engine::Vec2 at, bool down);

    engine::Engine& m_engine;
    Strategy m_strategy;
    Pointer m_pointer;
    std::vector<Slot> m_slots;
    std::vector<std::string> m_journal;
    std::map<std::string, int> m_prices;  // as the panels printed them
    bool m_looked = false;
    Phase m_phase = Phase::Choose;
    Action m_action;
    engine::Vec2 m_last;
    int m_waited = 0;
    int m_price = 0;
    int m_coinsBefore = 0;
    int m_builds = 0;  // towers built so far: picks the next kind
    bool m_upgradeNext = false;
};

}  // namespace game
