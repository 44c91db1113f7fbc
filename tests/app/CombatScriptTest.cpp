// The fight seen from outside the process: script dumps and sim reports of the real executable.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/RunGame.h"
#include "support/SaveFolder.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

class CombatScript : public ::testing::Test {
 protected:
  // Past the first-run tutorial: the scripts play the board from the first frame.
  void SetUp() override { testsupport::SeedFinishedTutorial(dir / "save"); }

  /// Runs the game with `args` on this test's save folder; returns its exit code and fills `out`
  /// with its standard output.
  int Exec(const std::string& args, std::string& out) {
    const auto r = testsupport::RunGame(args + " --save-dir " + testsupport::Quoted(dir / "save"), dir / "err.txt");
    out = r.out;
    return r.code;
  }
  /// Runs a script and returns its dump lines.
  std::vector<nlohmann::json> Script(const std::string& text) {
    const fs::path file = dir / "play.txt";
    std::ofstream(file) << text;
    std::string out;
    EXPECT_EQ(Exec("--headless --seed 5 --script " + testsupport::Quoted(file), out), 0);
    return testsupport::DumpLines(out);
  }
  testsupport::TempDir tmp{"ml-combat"};
  const fs::path& dir = tmp.path();
};

int Sum(const nlohmann::json& lanes) {
  int s = 0;
  for (const auto& n : lanes) s += n.get<int>();
  return s;
}

TEST_F(CombatScript, WithoutTowersTheLanesFillAndTheFrontEnemySlowsEveryone) {
  const auto d = Script("wait 1\ndump\nwait 20\ndump\n");
  ASSERT_EQ(d.size(), 2u);
  for (const auto& j : d) {
    ASSERT_TRUE(j.contains("lanes"));
    EXPECT_EQ(j["lanes"].size(), 8u);
    EXPECT_EQ(j["enemyLevel"], 0);
    EXPECT_EQ(j["fiveMoney"], false);
    EXPECT_EQ(j["kills"], 0);
  }
  EXPECT_GT(Sum(d[1]["lanes"]), Sum(d[0]["lanes"]));
  EXPECT_GT(d[1]["waves"].get<int>(), d[0]["waves"].get<int>() + 5);
  EXPECT_LT(d[1]["timeScale"].get<double>(), d[0]["timeScale"].get<double>());
  EXPECT_GT(d[1]["timeScale"].get<double>(), 0.0);
  // The hazard may take a share of the money for each breakthrough; the cleared enemies pay nothing.
  EXPECT_LE(d[1]["money"], d[0]["money"]);
  EXPECT_GE(d[1]["money"], 0);
}

TEST_F(CombatScript, ATowerOnABaseKillsEnemiesAndTheirMoneyArrives) {
  const auto d = Script("tap buy\ndrag slot:0 base:2\nwait 1\ndump\nwait 40\ndump\n");
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0]["bases"][2], 1);
  EXPECT_GT(d[1]["kills"].get<int>(), 20);
  EXPECT_GT(d[1]["money"].get<int64_t>(), d[0]["money"].get<int64_t>());
}

TEST_F(CombatScript, EnemiesReachingTheEndClearEveryLaneWithoutPaying) {
  // No towers: the first enemies reach the end after about half a minute.
  const auto d = Script("wait 25\ndump\nwait 15\ndump\n");
  ASSERT_EQ(d.size(), 2u);
  EXPECT_GT(Sum(d[0]["lanes"]), 8);
  EXPECT_LT(Sum(d[1]["lanes"]), Sum(d[0]["lanes"]));
  EXPECT_EQ(d[1]["kills"], 0);
  // The hazard may take a share of the money for each breakthrough; the cleared enemies pay nothing.
  EXPECT_LE(d[1]["money"], d[0]["money"]);
  EXPECT_GE(d[1]["money"], 0);
}

TEST_F(CombatScript, TheSimReportCarriesTheFight) {
  std::string out;
  const fs::path report = dir / "report.json";
  ASSERT_EQ(Exec("sim --seconds 120 --seed 2 --report '" + report.string() + "'", out), 0);
  std::ifstream in(report);
  const nlohmann::json r = nlohmann::json::parse(in);
  int64_t byKind = 0;
  ASSERT_EQ(r["kills_by_kind"].size(), 8u);
  for (const auto& [kind, n] : r["kills_by_kind"].items()) byKind += n.get<int64_t>();
  EXPECT_EQ(byKind, r["kills"].get<int64_t>());
  EXPECT_GT(r["kills"].get<int64_t>(), 100);
  EXPECT_GT(r["waves"].get<int64_t>(), 40);
  EXPECT_GT(r["money_earned"].get<int64_t>(), 0);
  EXPECT_GT(r["bullets_fired"].get<int64_t>(), 0);
  EXPECT_GE(r["coins_earned"].get<int64_t>(), 0);
  EXPECT_GE(r["enemies_reached_end"].get<int64_t>(), 0);
  const auto& curve = r["money_curve"];
  ASSERT_EQ(curve.size(), 13u);  // at 0, 10, ..., 120 s
  EXPECT_EQ(curve[0], 5000);
}

}  // namespace
