/*
 * Sums up finished matches as a line of text, a CSV table and a chart. LevelSummary and BalanceCsv
 * only build strings; WriteBalanceReport puts the CSV on disk and then starts a Python script that
 * reads that file and draws the picture. The CSV decides success, while a missing chart is only
 * reported.
 */
#include "app/BalanceReport.h"

#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>

#include "platform/assets/Assets.h"

extern char** environ;

namespace app {
namespace {

/// Runs `python3 SCRIPT ARGS…` (no shell) and waits for it; true when it exits with 0. The
/// system's interpreter comes first: the chart needs its Debian packages, which another python3
/// earlier on the PATH may not see.
bool RunPython(const std::vector<std::string>& args) {
    std::error_code ec;
    const char* python = std::filesystem::exists("/usr/bin/python3", ec) ? "/usr/bin/python3" : "python3";
    std::vector<std::string> argv{python};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    // These pointers lead into the strings of `argv`, which must not be changed or resized until
    // the spawn call has returned.
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, python, nullptr, nullptr, raw.data(), environ) != 0) return false;
    int status = 0;
    // Waiting gives the exit status and also clears away the ended child process.
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::string LevelSummary(const std::vector<MatchResult>& matches, const std::string& strategy) {
    std::array<int, 4> stars{};
    int won = 0, unfinished = 0;
    for (const MatchResult& m : matches) {
        // The range test keeps the index inside the array; slot 0 stays unused. A win with other
        // star counts still counts as won.
        if (m.won && m.stars >= 1 && m.stars <= 3) ++stars[static_cast<std::size_t>(m.stars)];
        won += m.won ? 1 : 0;
        unfinished += m.ended ? 0 : 1;
    }
    const int count = static_cast<int>(matches.size());
    std::ostringstream line;
    // The percentage is rounded down: 2 wins of 3 print 66%. An empty list prints level 0 and 0%
    // instead of dividing by zero. Lost is what remains: 20 matches with 17 won and 1 unfinished
    // give 2 lost.
    line << "level " << (matches.empty() ? 0 : matches.front().level) << " (" << strategy << "): " << count
         << " matches, won " << won << " (" << (count ? won * 100 / count : 0) << "%); stars 3: " << stars[3]
         << ", 2: " << stars[2] << ", 1: " << stars[1] << "; lost " << count - won - unfinished;
    if (unfinished > 0) line << "; unfinished " << unfinished;
    return line.str();
}

std::string BalanceCsv(const std::vector<MatchResult>& matches, const std::string& strategy) {
    std::ostringstream csv;
    csv << "level,strategy,seed,wave,health,coins\n";
    for (const MatchResult& m : matches) {
        for (const WaveSample& w : m.waves)
            csv << m.level << "," << strategy << "," << m.seed << "," << w.wave << "," << w.health << ","
                << w.coins << "\n";
        // Written even for a match without wave samples, so each match has at least one row.
        csv << m.level << "," << strategy << "," << m.seed << ",end," << m.health << "," << m.coins << "\n";
    }
    return csv.str();
}

bool WriteBalanceReport(const std::filesystem::path& dir, const std::vector<MatchResult>& matches,
                        const std::string& strategy, std::ostream& err) {
    std::error_code ec;
    // The error code is not looked at here: without the folder the file cannot be opened, and the
    // check after close() reports that.
    std::filesystem::create_directories(dir, ec);
    const std::filesystem::path csvFile = dir / "balance.csv";
    std::ofstream csv(csvFile, std::ios::trunc);
    csv << BalanceCsv(matches, strategy);
    // Closing before the check flushes the buffer, so a full disk shows up as a failed stream; it
    // also completes the file before the script reads it.
    csv.close();
    if (!csv) {
        err << "tollkeep autoplay: --report: cannot write '" << csvFile.string() << "'\n";
        return false;
    }
    // The tools folder is expected beside the asset root: game/assets leads to
    // game/tools/plot_balance.py.
    const std::filesystem::path script =
        engine::DefaultAssetRoot().parent_path() / "tools" / "plot_balance.py";
    const std::filesystem::path png = dir / "balance.png";
    if (!std::filesystem::is_regular_file(script, ec) ||
        !RunPython({script.string(), csvFile.string(), png.string()})) {
        err << "tollkeep autoplay: --report: wrote '" << csvFile.string() << "' but drew no chart (it needs "
            << script.string() << ", python3 and python3-matplotlib)\n";
        return true;
    }
    err << "tollkeep autoplay: --report: wrote '" << csvFile.string() << "' and '" << png.string() << "'\n";
    return true;
}

}  // namespace app
