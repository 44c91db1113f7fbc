#pragma once
// One balance run: the bot plays headless for a number of game hours and the run writes a row of the
// game's figures for every game minute, and the game time at which each tower level and each enemy
// level was first reached. `mergelanes balance` runs one of these per seed and player, in parallel
// processes, and draws the report from their files.

#include <iosfwd>
#include <string>

#include "app/Bot.h"

class GameSession;

struct BalanceTraceRun {
  double hours = 10.0;
  uint64_t seed = 1;
  std::string player = "steady";
  /// Per-minute rows (CSV with a header line) and milestones (CSV: kind, level, seconds).
  std::string curvesPath, milestonesPath;
};

/// The column names of the per-minute rows, comma-separated (the header line of curves.csv).
const char* BalanceCurveColumns();

/// The bot's profile of a player name: steady, ads, noads or idle; false for another name.
bool BotProfileOf(const std::string& player, Bot::Profile& out);

/// Runs the trace on a started session. Returns the exit code.
int RunBalanceTrace(GameSession& session, const BalanceTraceRun& run, std::ostream& err);
