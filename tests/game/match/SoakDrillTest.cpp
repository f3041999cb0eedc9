// Drill: many matches in one process. The match scene is loaded again and again with the level
// of the moment (every level in turn, following nextLevel) and a new seed each time, played with
// time-forward on, and each must come to a result or its frame cap with no error logged. Under
// the sanitizer preset this also proves the loads and unloads leak nothing; the resident memory
// after the 10th and the last match is printed for the long form's figures.
//
// TOLLKEEP_SOAK_MATCHES: matches (20 by default; the long form plays 1000).
// TOLLKEEP_SOAK_FRAMES: frame cap per match (0 by default: every match plays to its end, at most
// the headless runner's twenty minutes).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "game/frontend/LevelSelection.h"
#include "game/match/GameController.h"
#include "game/match/Level.h"
#include "platform/assets/Assets.h"
#include "support/ShippedAssets.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

constexpr const char* kFirstLevel = "levels/level1.json";
constexpr int kFullMatchCap = 60 * 60 * 20;  // the headless runner's cap: twenty minutes

int EnvInt(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

/// How the next match begins. Today: the level moves on when the last one was won, and the match
/// scene is loaded afresh. The HUD's restart and next-level commands can take this place.
class MatchCycle {
public:
    explicit MatchCycle(Engine& engine) : m_engine(engine), m_store(engine.Module<AssetStore>()) {}

    /// Loads the next match; false when the level or the scene cannot be loaded.
    bool Next(bool lastWon) {
        game::Level* level = game::LevelSelection::loadedLevel.Get();
        if (!level) {
            level = m_store.Load<game::Level>(kFirstLevel);
        } else if (lastWon) {
            level = level->nextLevel ? level->nextLevel.Get() : m_store.Load<game::Level>(kFirstLevel);
        }
        if (!level) return false;
        game::LevelSelection::loadedLevel = level;
        return m_engine.GetScenes().LoadNow("SampleScene");
    }

private:
    Engine& m_engine;
    AssetStore& m_store;
};

}  // namespace

TEST(SoakDrill, MatchAfterMatchInOneProcessEndsEachWithoutErrors) {
    const int matches = EnvInt("TOLLKEEP_SOAK_MATCHES", 20);
    const int cap = EnvInt("TOLLKEEP_SOAK_FRAMES", 0) > 0 ? EnvInt("TOLLKEEP_SOAK_FRAMES", 0) : kFullMatchCap;
    LogCapture log;
    log.SetEcho(false);
    testing_support::TestWorld w(1.0f / 60.0f, 1);
    AssetStore& store = w.engine.Module<AssetStore>();
    store.SetRoot(testing_support::kShippedAssets);
    ASSERT_TRUE(store.InstallScenes());
    MatchCycle cycle(w.engine);
    bool lastWon = false;
    int ended = 0, won = 0;
    double residentAt10 = 0;
    for (int m = 1; m <= matches; ++m) {
        w.engine.GetRandom().Seed(0x5eed0000ull + static_cast<std::uint64_t>(m));
        ASSERT_TRUE(cycle.Next(lastWon)) << "match " << m << " did not load";
        w.Step();  // start hooks
        game::GameController* controller = game::GameController::instance.Get();
        ASSERT_NE(controller, nullptr) << "match " << m;
        controller->ToggleTimeFoward();
        for (int f = 0; f < cap && !controller->HasMatchEnded(); ++f) w.Step();
        if (controller->HasMatchEnded()) {
            ++ended;
            lastWon = controller->currentHealth > 0;
            won += lastWon ? 1 : 0;
        } else {
            lastWon = false;
        }
        ASSERT_EQ(log.CountLevel(LogLevel::Error), 0) << "match " << m << ": " << log.Lines().back().text;
        if (m == 10) residentAt10 = ResidentMegabytes();
    }
    if (cap == kFullMatchCap) {
        EXPECT_EQ(ended, matches) << "a match ran into the twenty-minute cap";
    }
    game::LevelSelection::loadedLevel = nullptr;
    std::printf(
        "[drill] %d matches (%d ended, %d won), cap %d frames; resident %.1f MB after match 10, %.1f MB "
        "after match %d\n",
        matches, ended, won, cap, residentAt10, ResidentMegabytes(), matches);
}
