#pragma once
// What an autoplay run adds up to: the summary line of a level's matches, and the balance
// report (health and coins at the start of every wave, per level and seed, as CSV, and its chart).
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/MatchTally.h"

namespace app {

/// "level 1 (greedy): 20 matches, won 19 (95%); stars 3: 15, 2: 3, 1: 1; lost 1"
std::string LevelSummary(const std::vector<MatchResult>& matches, const std::string& strategy);

/// The CSV text: "level,strategy,seed,wave,health,coins" and one row per wave start, plus a row
/// "end" with the match's last health and coins.
std::string BalanceCsv(const std::vector<MatchResult>& matches, const std::string& strategy);

/// Writes DIR/balance.csv and draws DIR/balance.png with tools/plot_balance.py. False, with the
/// reason on `err`, when the folder or the CSV cannot be written; a chart that cannot be drawn
/// (no python3 or matplotlib) is reported and leaves the CSV.
bool WriteBalanceReport(const std::filesystem::path& dir, const std::vector<MatchResult>& matches,
                        const std::string& strategy, std::ostream& err);

}  // namespace app
