// The command line of `tollkeep autoplay`.
#include <limits>
#include <string_view>

#include "app/CommandLine.h"
#include "app/NumberOption.h"

namespace app {
namespace {

constexpr std::uint64_t kMaxSeed = std::numeric_limits<std::uint64_t>::max();
// Limits a range, not the seeds' values: a run may start at any 64-bit number.
constexpr std::uint64_t kMaxSeedsPerRun = 100000;

/// "A..B" or a single seed "S".
bool ReadSeeds(std::string_view text, std::uint64_t& first, std::uint64_t& last, std::string& error) {
    const auto dots = text.find("..");
    if (dots == std::string_view::npos) {
        if (!ReadNumber<std::uint64_t>("--seeds", text, 0, kMaxSeed, first, error)) return false;
        last = first;
        return true;
    }
    if (!ReadNumber<std::uint64_t>("--seeds", text.substr(0, dots), 0, kMaxSeed, first, error) ||
        !ReadNumber<std::uint64_t>("--seeds", text.substr(dots + 2), 0, kMaxSeed, last, error))
        return false;
    // The order is tested first because the unsigned difference would wrap round for a reversed
    // range. The count is last - first + 1, so 1..100000 (difference 99999) passes and 1..100001
    // is refused. Comparing the difference without adding 1 keeps 0..18446744073709551615 from
    // overflowing to a count of 0.
    if (last < first || last - first >= kMaxSeedsPerRun) {
        error = "--seeds: expected A..B with A at most B and at most " + std::to_string(kMaxSeedsPerRun) +
                " seeds, got '" + std::string(text) + "'";
        return false;
    }
    return true;
}

}  // namespace

bool ParseAutoplay(int argc, const char* const* argv, AutoplayOptions& o, std::string& dataDir,
                   std::string& error) {
    // Needed because o.level already starts at 1, so its value cannot tell whether --level was
    // given.
    bool levelGiven = false;
    // Starts at 2: argv[1] is the word "autoplay", which ParseCommandLine has matched.
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Each option with a value must be listed here as well as in the chain below. One left out
        // would get an empty value, and its real value would be read as the next option.
        const bool takesValue = arg == "--level" || arg == "--seeds" || arg == "--strategy" ||
                                arg == "--record" || arg == "--report" || arg == "--data-dir";
        if (takesValue && (i + 1 >= argc || std::string_view(argv[i + 1]).empty())) {
            error = "autoplay: " + std::string(arg) + ": needs a value";
            return false;
        }
        const std::string_view value = takesValue ? std::string_view(argv[++i]) : std::string_view();
        if (arg == "--level") {
            if (!ReadNumber<int>(arg, value, 1, kMaxLevelOption, o.level, error)) return false;
            levelGiven = true;
        } else if (arg == "--all-levels") {
            o.allLevels = true;
        } else if (arg == "--seeds") {
            if (!ReadSeeds(value, o.firstSeed, o.lastSeed, error)) return false;
        } else if (arg == "--strategy") {
            const auto strategy = game::AutoPlayer::StrategyNamed(value);
            if (!strategy) {
                error = "--strategy: no strategy '" + std::string(value) + "' (" +
                        game::AutoPlayer::StrategyNames() + ")";
                return false;
            }
            o.strategy = *strategy;
        } else if (arg == "--record") {
            o.recordFile = std::string(value);
        } else if (arg == "--report") {
            o.reportDir = std::string(value);
        } else if (arg == "--data-dir") {
            dataDir = std::string(value);
        } else {
            error = "autoplay: unknown option '" + std::string(arg) + "'";
            return false;
        }
    }
    // Checked after the loop so that the two options are refused together in either order.
    if (levelGiven && o.allLevels) {
        error = "--level: does not go with --all-levels";
        return false;
    }
    return true;
}

}  // namespace app
