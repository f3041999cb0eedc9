/*
 * Builds one MatchResult by looking at the game's objects from outside. The scene-loaded handler
 * resets the result when the match scene comes up, the spawner's wave event adds a sample, and
 * AfterFrame compares the tower on a slot with the one remembered from the call before. Once the
 * controller reports the end, AfterFrame leaves the result alone until the match scene is loaded
 * again.
 */
#include "app/MatchTally.h"

#include <cstdio>

#include "game/frontend/LevelSelection.h"
#include "game/match/GameController.h"
#include "game/match/Level.h"
#include "game/match/ShopManager.h"
#include "game/match/SpawnManager.h"
#include "game/towers/TurretSlot.h"
#include "platform/core/Core.h"

namespace app {

std::string MatchResult::Line() const {
    // The order matters: a match that was never started also has ended false, so started is tested
    // first.
    const char* result = !started ? "none" : !ended ? "unfinished" : won ? "win" : "loss";
    char line[200];
    std::snprintf(line, sizeof line,
                  "level %d  seed %llu  %-10s  stars %d  health %2d/%d  coins %4d  towers %2d  upgrades %2d  "
                  "sales %d  time %.2f s",
                  level, static_cast<unsigned long long>(seed), result, stars, health, maxHealth, coins,
                  built, upgrades, sales, time);
    return line;
}

MatchTally::MatchTally(engine::Engine& engine) : m_engine(engine) {
    m_sceneHandler = m_engine.GetScenes().sceneLoaded.Add([this](const std::string& name) {
        if (name == game::LevelSelection::kMatchScene) Attach();
    });
}

// The handler captures this, so it must go before the tally does, and the engine has to outlive
// the tally.
MatchTally::~MatchTally() { m_engine.GetScenes().sceneLoaded.Remove(m_sceneHandler); }

void MatchTally::Attach() {
    // The level and the seed are carried over the reset; the level then gives way to the loaded
    // one when there is one.
    const int level = m_result.level;
    const std::uint64_t seed = m_result.seed;
    m_result = {};
    m_result.level = level;
    m_result.seed = seed;
    m_result.started = true;
    if (const game::Level* loaded = game::LevelSelection::loadedLevel.Get()) m_result.level = loaded->level;
    // The empty list makes the next AfterFrame look the slots up again, so towers of an earlier
    // match are not compared with new ones.
    m_slots.clear();
    if (game::SpawnManager* spawner = game::SpawnManager::instance.Get())
        spawner->onWaveStarted.AddListener([this] { Sample(); });
}

int MatchTally::Coins() const {
    const game::ShopManager* shop = game::ShopManager::instance.Get();
    return shop ? shop->currentCoins : 0;
}

void MatchTally::Sample() {
    const game::GameController* controller = game::GameController::instance.Get();
    m_result.waves.push_back(
        {static_cast<int>(m_result.waves.size()) + 1, controller ? controller->currentHealth : 0, Coins()});
}

void MatchTally::AfterFrame() {
    if (!m_result.started || m_result.ended) return;
    // A tower appearing on an empty slot was built, one replacing another was an upgrade, and
    // a slot going empty was a sale.
    // The map's slots are there from its load to the end of the match: looked up once.
    if (m_slots.empty())
        for (game::TurretSlot* slot : m_engine.GetWorld().FindAll<game::TurretSlot>())
            m_slots.push_back({engine::Ref<game::TurretSlot>(slot), nullptr});
    for (SlotState& state : m_slots) {
        const game::TurretSlot* slot = state.slot.Get();
        // The address is used only for comparing, as the tower's identity.
        const void* tower = !slot || slot->isEmpty ? nullptr : slot->slotTurret.Get();
        if (tower != state.tower) {
            if (!state.tower)
                ++m_result.built;
            else if (!tower)
                ++m_result.sales;
            else
                ++m_result.upgrades;
        }
        state.tower = tower;
    }
    const game::GameController* controller = game::GameController::instance.Get();
    // These values are refreshed before the end is tested, so the result keeps those of the last
    // frame.
    m_result.frames = m_engine.GetTime().FrameCount();
    m_result.time = m_engine.GetTime().SinceStart();
    m_result.coins = Coins();
    if (controller) {
        m_result.health = controller->currentHealth;
        m_result.maxHealth = controller->maxHealth;
    }
    if (controller && controller->HasMatchEnded()) {
        m_result.ended = true;
        m_result.won = controller->currentHealth > 0;
        m_result.stars = m_result.won ? controller->levelScore : 0;
    }
}

}  // namespace app
