#pragma once
// `mergelanes balance`: the bot plays each seed (and player profile) for some game hours in parallel
// processes, one per core, and the report is written to a folder: curves.csv (per game minute, seed and
// player), milestones.csv (the time to each tower and enemy level: per seed, median, minimum, maximum),
// and the pictures with index.html, drawn from those files by scripts/balance_report.py.

#include <iosfwd>
#include <string>
#include <vector>

struct BalanceCommand {
  std::string seeds = "1-6";
  double hours = 10.0;
  std::string out;
  std::string players = "steady";
  std::string tables;
  std::string assetsDir;
  /// This executable, run once per seed and player with the hidden `balance-run` command.
  std::string executable;
  /// Parallel processes; 0: the cores this process may run on.
  int jobs = 0;
};

/// "1-6", "1,3,5" or "2-4,9" as a list; false for anything else.
bool ParseSeedList(const std::string& text, std::vector<uint64_t>& out);

int RunBalanceCommand(const BalanceCommand& c, std::ostream& out, std::ostream& err);
