// The balance report: its seed lists, the per-minute curves of every seed and player, and milestones
// that agree with the curves they come from.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/BalanceCommand.h"
#include "support/RunGame.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

using Row = std::map<std::string, std::string>;

std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::istringstream in(line);
  for (std::string c; std::getline(in, c, ',');) cells.push_back(c);
  return cells;
}

std::vector<Row> ReadCsv(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  const std::vector<std::string> header = Cells(line);
  std::vector<Row> rows;
  while (std::getline(in, line)) {
    const std::vector<std::string> cells = Cells(line);
    Row r;
    for (size_t i = 0; i < header.size() && i < cells.size(); ++i) r[header[i]] = cells[i];
    rows.push_back(r);
  }
  return rows;
}

TEST(BalanceSeeds, ListsAndRangesAreRead) {
  const struct {
    const char* text;
    bool ok;
    std::vector<uint64_t> seeds;
  } cases[] = {
      {"1-6", true, {1, 2, 3, 4, 5, 6}},
      {"3", true, {3}},
      {"1,3,5", true, {1, 3, 5}},
      {"2-3,9", true, {2, 3, 9}},
      {"1,1-2", true, {1, 2}},
      {"6-1", false, {}},
      {"", false, {}},
      {"a", false, {}},
      {"1-", false, {}},
      {"-2", false, {}},
      {"0-5000", false, {}},
      {"1,,2", false, {}},
  };
  for (const auto& c : cases) {
    std::vector<uint64_t> seeds;
    EXPECT_EQ(ParseSeedList(c.text, seeds), c.ok) << c.text;
    if (c.ok) EXPECT_EQ(seeds, c.seeds) << c.text;
  }
}

TEST(BalanceCommand, CurvesAndMilestonesAgree) {
  testsupport::TempDir dir{"ml-balance"};
  const fs::path out = dir / "report";
  const testsupport::GameRun r = testsupport::RunGame(
      "balance --seeds 1-2 --hours 0.25 --players steady,ads,noads,idle --out " + testsupport::Quoted(out),
      dir / "err.txt");
  // Without matplotlib the pictures are missing and the exit code says so; the files are written.
  ASSERT_TRUE(r.code == 0 || r.code == 1) << r.err;
  if (r.code == 0) {
    EXPECT_TRUE(fs::exists(out / "index.html"));
    EXPECT_TRUE(fs::exists(out / "money.png"));
    EXPECT_TRUE(fs::exists(out / "enemy_level.png"));
    EXPECT_TRUE(fs::exists(out / "coins_from_adverts_so_far.png"));
    EXPECT_TRUE(fs::exists(out / "held_coins.png"));
    EXPECT_TRUE(fs::exists(out / "milestones_tower.png"));
  } else {
    EXPECT_NE(r.err.find("matplotlib"), std::string::npos) << r.err;
  }
  const std::vector<Row> curves = ReadCsv(out / "curves.csv");
  ASSERT_EQ(curves.size(), 4u * 2u * 15u);
  // The first minute each tower level shows on the board, per player and seed.
  std::map<std::string, std::map<int, int>> firstMinute;
  std::map<std::string, int> highest;
  std::map<std::string, int64_t> adverts, advertCoins;
  const auto sum = [](const Row& row, std::initializer_list<const char*> columns) {
    int64_t s = 0;
    for (const char* c : columns) s += std::stoll(row.at(c));
    return s;
  };
  for (const Row& row : curves) {
    const std::string run = row.at("player") + "/" + row.at("seed");
    const int level = std::stoi(row.at("highest_level"));
    for (int l = 1; l <= level; ++l)
      if (!firstMinute[run].count(l)) firstMinute[run][l] = std::stoi(row.at("minute"));
    highest[run] = std::max(highest[run], level);
    adverts[row.at("player")] += std::stoll(row.at("adverts"));
    advertCoins[row.at("player")] += std::stoll(row.at("coins_from_adverts"));
    // Every coin has one source and one sink, every popup and hazard one kind.
    EXPECT_EQ(std::stoll(row.at("coins_earned")),
              sum(row, {"coins_from_enemies", "coins_from_popups", "coins_from_adverts"}))
        << run;
    EXPECT_EQ(std::stoll(row.at("coins_spent")), sum(row, {"coins_to_enemy_level", "coins_to_power", "coins_to_speed",
                                                           "coins_to_offer", "coins_to_towers"}))
        << run;
    EXPECT_EQ(std::stoll(row.at("popups")),
              sum(row, {"popups_box", "popups_chance", "popups_power", "popups_speed", "popups_five", "popups_coin"}))
        << run;
    EXPECT_EQ(std::stoll(row.at("hazards")),
              sum(row, {"hazards_DelDizuoTower", "hazards_DelHebingTower", "hazards_DelMoney",
                        "hazards_DelDoublePowerPrg", "hazards_DelDoubleSpeedPrg"}))
        << run;
    // A screen holds everything; else the next tower and the next enemy level-up each have one reason.
    const double screen = std::stod(row.at("held_screen"));
    EXPECT_LE(screen + std::stod(row.at("held_money")) + std::stod(row.at("held_board")), 1.0001) << run;
    EXPECT_LE(screen + std::stod(row.at("held_coins")) + std::stod(row.at("held_waves")), 1.0001) << run;
    EXPECT_GE(std::stoll(row.at("money")), 0) << run;
    EXPECT_GE(std::stoll(row.at("kills")), 0) << run;
  }
  // The steady player buys and merges; the idle one leaves the board as the tutorial left it.
  EXPECT_GT(highest["steady/1"], highest["idle/1"]);
  EXPECT_GT(highest["steady/2"], highest["idle/2"]);
  // The steady player watches the adverts it is offered, the advert player also buys with them; the one
  // without adverts never watches one, and no coin comes to it from one.
  EXPECT_GT(adverts["steady"], 0);
  EXPECT_GT(adverts["ads"], adverts["steady"]);
  EXPECT_EQ(adverts["noads"], 0);
  EXPECT_EQ(advertCoins["noads"], 0);
  const std::vector<Row> milestones = ReadCsv(out / "milestones.csv");
  int towerRows = 0;
  for (const Row& m : milestones) {
    if (m.at("kind") != "tower") continue;
    const int level = std::stoi(m.at("level"));
    for (const char* seed : {"1", "2"}) {
      const std::string cell = m.at(std::string("seed_") + seed + "_hours");
      const std::string run = m.at("player") + "/" + seed;
      if (cell.empty()) {
        EXPECT_EQ(firstMinute[run].count(level), 0u) << run << " level " << level;
        continue;
      }
      ++towerRows;
      // Reached within the minute whose row first shows it.
      const double minutes = std::stod(cell) * 60.0;
      ASSERT_EQ(firstMinute[run].count(level), 1u) << run << " level " << level;
      EXPECT_EQ(static_cast<int>(std::floor(minutes)) + 1, firstMinute[run][level]) << run << " level " << level;
    }
    const double lo = std::stod(m.at("min_hours")), hi = std::stod(m.at("max_hours")),
                 med = std::stod(m.at("median_hours"));
    EXPECT_LE(lo, med);
    EXPECT_LE(med, hi);
  }
  EXPECT_GT(towerRows, 4);
}

TEST(BalanceCommand, BadArgumentsAreRefused) {
  testsupport::TempDir dir{"ml-balance-args"};
  for (const char* args : {"--seeds 6-1", "--players bogus", "--hours 0", "--seeds x"}) {
    const testsupport::GameRun r = testsupport::RunGame(
        std::string("balance ") + args + " --out " + testsupport::Quoted(dir / "r"), dir / "err.txt");
    EXPECT_EQ(r.code, 2) << args << ": " << r.err;
  }
}

}  // namespace
