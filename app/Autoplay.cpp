/*
 * Plays batches of bot matches and plays recorded batches back, printing a line per match and a
 * summary per level. RunAutoplay walks the levels and seeds, hands each pair to PlayMatch, and
 * writes the replay file and the balance report only after the last match. RunReplay compares the
 * recording's content hash first, then plays its matches in the order of the file, headless or
 * through the window runner. Both print results to `out` through RunPrinter, and errors and timing
 * to `err`.
 */
#include "app/Autoplay.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <ostream>
#include <sstream>
#include <vector>

#include "app/AutoplayMatch.h"
#include "app/BalanceReport.h"
#include "app/ExitCodes.h"
#include "app/ReplayFile.h"
#include "game/match/Level.h"
#include "platform/assets/Assets.h"
#include "platform/core/Core.h"

namespace app {
namespace {

/// The engine's log during one match: its information and warnings stay out of the run's
/// printout, its errors are passed on with the match they belong to.
class QuietLog {
public:
    QuietLog(std::ostream& err, std::string where) : m_err(err), m_where(std::move(where)) {
        m_capture.SetEcho(false);
    }
    ~QuietLog() {
        // This body runs before m_capture is destroyed, so the captured lines can still be read
        // here.
        for (const engine::LogCapture::Line& line : m_capture.Lines())
            if (line.level == engine::LogLevel::Error) m_err << m_where << ": error: " << line.text << "\n";
    }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;

private:
    engine::LogCapture m_capture;
    std::ostream& m_err;
    std::string m_where;
};

std::string Where(const char* run, int level, std::uint64_t seed) {
    return std::string(run) + ": level " + std::to_string(level) + ", seed " + std::to_string(seed);
}

/// Prints each match's line as it ends and each level's summary after its last seed.
class RunPrinter {
public:
    RunPrinter(std::ostream& out, std::string strategy) : m_out(out), m_strategy(std::move(strategy)) {}
    void Match(const MatchResult& r) {
        // Only neighbouring results are grouped: levels 1, 1, 2 print level 1's summary just
        // before level 2's first line. No level change follows the last match, so the caller must
        // call Summary() once more at the end.
        if (!m_level.empty() && m_level.back().level != r.level) Summary();
        m_level.push_back(r);
        m_out << r.Line() << "\n";
    }
    void Summary() {
        if (m_level.empty()) return;
        m_out << LevelSummary(m_level, m_strategy) << "\n";
        m_level.clear();
    }

private:
    std::ostream& m_out;
    std::string m_strategy;
    std::vector<MatchResult> m_level;
};

/// The match driver inside a window run, copying its result out before the run ends.
class ReportingDriver final : public RunDriver {
public:
    ReportingDriver(engine::Engine& engine, const MatchSetup& setup, MatchResult& out)
        : m_driver(engine, setup), m_out(out) {}
    void BeforeFrame() override { m_driver.BeforeFrame(); }
    void AfterFrame() override {
        m_driver.AfterFrame();
        // Copied after every frame because the factory hands the driver over to the window run,
        // leaving nobody to ask once the run has returned. The target must outlive the run.
        m_out = m_driver.Result();
    }
    bool Done() const override { return m_driver.Done(); }

private:
    MatchDriver m_driver;
    MatchResult& m_out;
};

/// Plays one recorded match through the window runner; its own printout is not the replay's.
bool PlayInWindow(const ReplayOptions& options, const MatchSetup& setup, MatchResult& result, int& code,
                  std::ostream& err) {
    // The recorded save must be in the store before the runner starts. The returned record matters
    // only when recording, so it is dropped.
    PrepareStore(setup);
    WindowRunOptions window = options.window;
    window.seed = setup.seed;
    // Level 0 asks for no menu entry: the recorded presses include those that opened the level.
    window.path = MenuPath{0, false, true};
    window.driver = [&setup, &result](engine::Engine& engine) {
        return std::make_unique<ReportingDriver>(engine, setup, result);
    };
    std::ostringstream ignored;
    code = RunWindowed(window, ignored, err);
    return code == kExitOk;
}

// The count also serves as the number of the last level, so the level files have to be numbered
// from 1 without gaps.
int ShippedLevelCount() { return static_cast<int>(game::LevelDataFiles(engine::DefaultAssetRoot()).size()); }

}  // namespace

int RunAutoplay(const AutoplayOptions& options, std::ostream& out, std::ostream& err) {
    const auto began = std::chrono::steady_clock::now();
    const std::string strategy = game::AutoPlayer::NameOf(options.strategy);
    const int firstLevel = options.allLevels ? 1 : options.level;
    const int lastLevel = options.allLevels ? ShippedLevelCount() : options.level;
    // Only a run over all levels can get here: no level files make the range 1 to 0, while a
    // single level has equal bounds.
    if (lastLevel < firstLevel) {
        err << "tollkeep autoplay: no levels under " << engine::DefaultAssetRoot().string() << "\n";
        return kExitCannotStart;
    }
    Replay replay{ContentHash(engine::DefaultAssetRoot()), strategy, {}};
    std::vector<MatchResult> all;
    RunPrinter printer(out, strategy);
    for (int level = firstLevel; level <= lastLevel; ++level) {
        // The end is tested after the match and not in the loop's head: with lastSeed at the
        // largest 64-bit value, `seed <= lastSeed` would hold for ever. This needs firstSeed to be
        // at most lastSeed, which ReadSeeds ensures.
        for (std::uint64_t seed = options.firstSeed;; ++seed) {
            MatchSetup setup{level, seed, options.strategy, nullptr, options.frameCap};
            MatchResult result;
            ReplayMatch recorded;
            std::string error;
            int code = kExitOk;
            const std::string where = Where("tollkeep autoplay", level, seed);
            bool played = false;
            {
                // The block ends the log's life right after the match, so the engine's errors are
                // printed before the reason below.
                QuietLog log(err, where);
                played = PlayMatch(setup, result, recorded, error, code);
            }
            // One unplayable match ends the whole run: the level's summary, the replay file and
            // the report are not written.
            if (!played) {
                err << where << ": " << error << "\n";
                return code;
            }
            printer.Match(result);
            all.push_back(result);
            if (!options.recordFile.empty()) replay.matches.push_back(std::move(recorded));
            if (seed == options.lastSeed) break;
        }
    }
    printer.Summary();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    // The time differs from run to run, so it goes to `err` and `out` stays comparable with a
    // replay's printout.
    err << "tollkeep autoplay: " << all.size() << " matches in " << seconds << " s of machine time\n";
    std::string error;
    if (!options.recordFile.empty() && !WriteReplayFile(options.recordFile, replay, error)) {
        err << "tollkeep autoplay: --record: " << error << "\n";
        return kExitCannotStart;
    }
    if (!options.reportDir.empty() && !WriteBalanceReport(options.reportDir, all, strategy, err))
        return kExitCannotStart;
    return kExitOk;
}

int RunReplay(const ReplayOptions& options, std::ostream& out, std::ostream& err) {
    const std::string& file = options.file;
    Replay replay;
    std::string error;
    if (!ReadReplayFile(file, replay, error)) {
        err << "tollkeep --replay: " << error << "\n";
        return kExitBadReplay;
    }
    const std::string content = ContentHash(engine::DefaultAssetRoot());
    if (replay.content != content) {
        err << "tollkeep --replay: '" << file << "' was recorded on other game content (" << replay.content
            << "; this build has " << content << "), so it cannot play back the same\n";
        return kExitReplayContent;
    }
    RunPrinter printer(out, replay.strategy);
    for (const ReplayMatch& match : replay.matches) {
        // The setup points into replay.matches, which must not change while the match plays. With
        // a replay set, MatchDriver uses neither the strategy nor the frame cap given here.
        MatchSetup setup{match.level, match.seed, game::AutoPlayer::Strategy::Idle, &match, 0};
        MatchResult result;
        ReplayMatch ignored;
        int code = kExitOk;
        const std::string where = Where("tollkeep --replay", match.level, match.seed);
        bool played = false;
        {
            QuietLog log(err, where);
            played = options.headless ? PlayMatch(setup, result, ignored, error, code)
                                      : PlayInWindow(options, setup, result, code, err);
        }
        if (!played) {
            // Only PlayMatch fills `error`; the window runner is given `err` itself.
            if (options.headless) err << where << ": " << error << "\n";
            return code;
        }
        // A match that never started reports the level of its setup, so a difference here means
        // that a match of another level did start.
        if (result.level != match.level)
            err << "tollkeep --replay: the recording's presses reached level " << result.level << ", not "
                << match.level << "\n";
        printer.Match(result);
    }
    printer.Summary();
    return kExitOk;
}

}  // namespace app
