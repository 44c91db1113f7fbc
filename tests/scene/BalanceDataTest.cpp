// The balance tables file: the shipped one holds the game's own numbers, a broken one is refused with
// the file, the JSON path and the problem, and a changed one changes play without a rebuild.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/BalanceTables.h"
#include "scene/BalanceData.h"
#include "scene/SceneData.h"
#include "support/RunGame.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The tests work outward from tables in memory to a whole simulated game. Defaults() is compared
// both with the parsed asset and with literal numbers, so the literals pin the asset too. Text
// from BalanceTablesText then serves as the sound starting point for the round trip, for the
// damaged copies and for the altered table file. The last test goes through RunGame and judges the
// sim command by its exit code, its error text and its JSON report.
fs::path ShippedFile() { return fs::path(ML_SOURCE_DIR) / "assets" / "balance.json"; }

TEST(BalanceData, TheShippedFileHoldsTheDefaults) {
  // The tables are compared as a whole, so a number changed only in the asset or only in
  // Defaults() fails here; a deliberate change has to go into both.
  EXPECT_TRUE(ReadBalanceTables(ShippedFile().string()) == BalanceTables::Defaults());
}

TEST(BalanceData, TheDefaultsAreTheGamesOwnNumbers) {
  const BalanceTables& t = BalanceTables::Defaults();
  EXPECT_EQ(t.towerPrice[0], 100);
  EXPECT_EQ(t.towerPrice[1], 2976);
  // The price table must have exactly 51 entries, so index 50 is the last one. Its value does not
  // fit in 32 bits.
  EXPECT_EQ(t.towerPrice[50], 355314861969062LL);
  EXPECT_EQ(t.towerPower[0], 8);
  EXPECT_EQ(t.towerPower[50], 394654004552LL);
  EXPECT_EQ(t.towerSpeed[0], 0.50f);
  // The comparison is exact, so the f suffix matters: 0.08f and the double 0.08 are different
  // values.
  EXPECT_EQ(t.towerSpeed[49], 0.08f);
  // The coin price rises by 2 per entry: 5 at k = 0, 7 at k = 1 and 103 at k = 49.
  for (int k = 0; k < 50; ++k) EXPECT_EQ(t.towerCoinPrice[static_cast<size_t>(k)], 5 + 2 * k) << k;
  EXPECT_EQ(t.towerPowerBar[0], 1.50f);
  EXPECT_EQ(t.towerPowerBar[50], 84.40f);
  EXPECT_EQ(t.enemyHealthLevel0, 2);
  EXPECT_EQ(t.enemyHealthLevel1, 20);
  EXPECT_EQ(t.enemyHealthGrowth, 2.55f);
  EXPECT_EQ(t.enemyHealthDownToLevel1, 8);
  EXPECT_EQ(t.enemyHealthDrawMin, 1.0f);
  EXPECT_EQ(t.enemyHealthDrawMax, 3.0f);
  EXPECT_EQ(t.bigEnemyHealthDrawMin, 3.0f);
  EXPECT_EQ(t.bigEnemyHealthDrawMax, 5.0f);
  EXPECT_EQ(t.coinEnemyMultiplier, 6);
  EXPECT_EQ(t.fiveMoneyEnemyMultiplier, 5);
  EXPECT_EQ(t.growEnemyMultiplier, 4);
  EXPECT_EQ(t.bigEnemyMultiplier, 5);
  EXPECT_EQ(t.towerBox4Multiplier, 6);
  EXPECT_EQ(t.towerBox2Multiplier, 3);
  EXPECT_EQ(t.coinEnemyKillsMin, 300);
  EXPECT_EQ(t.coinEnemyKillsMax, 700);
  EXPECT_EQ(t.fiveMoneyEnemyKillsMin, 1500);
  EXPECT_EQ(t.fiveMoneyEnemyKillsMax, 2300);
  EXPECT_EQ(t.towerBoxSecondsMin, 35);
  EXPECT_EQ(t.towerBoxSecondsMax, 120);
}

TEST(BalanceData, WrittenTablesReadBackTheSame) {
  BalanceTables t = BalanceTables::Defaults();
  // Neither 0.123f nor 2.7f is exact in binary, so the written text needs enough digits to give
  // back the very same float.
  t.towerSpeed[3] = 0.123f;
  t.enemyHealthGrowth = 2.7f;
  // The new maximum stays above the minimum of 300; an interval whose ends are equal or reversed
  // would be refused on reading.
  t.coinEnemyKillsMax = 900;
  EXPECT_TRUE(BalanceTablesFromText(BalanceTablesText(t), "t.json") == t);
}

TEST(BalanceData, ABrokenFileNamesTheFileThePathAndTheProblem) {
  // Each row damages its own copy of this sound document in one place, so the reported path can be
  // traced to that one edit.
  const json base = json::parse(BalanceTablesText(BalanceTables::Defaults()));
  const struct {
    const char* name;
    std::function<void(json&)> edit;
    const char* path;
    const char* problem;
  } cases[] = {
      {"a short table", [](json& j) { j["towers"]["price"].erase(0); }, "/towers/price", "exactly 51 entries"},
      {"a zero power", [](json& j) { j["towers"]["power"][3] = 0; }, "/towers/power/3", "outside"},
      {"a price past the range", [](json& j) { j["towers"]["price"][7] = 9000000000000000000LL; }, "/towers/price/7",
       "outside"},
      {"a text for a number", [](json& j) { j["towers"]["coinPrice"][0] = "five"; }, "/towers/coinPrice/0",
       "expected an integer"},
      {"a shot without time", [](json& j) { j["towers"]["shotSeconds"][9] = 0; }, "/towers/shotSeconds/9", "outside"},
      {"health that shrinks", [](json& j) { j["enemies"]["healthGrowth"] = 0.5; }, "/enemies/healthGrowth", "outside"},
      {"a missing section", [](json& j) { j.erase("enemies"); }, "/enemies", "missing required key"},
      {"an interval upside down",
       [](json& j) {
         // A brace list of two numbers becomes a JSON array, here with minimum 700 and maximum
         // 300.
         j["intervals"]["coinEnemyKills"] = {700, 300};
       },
       "/intervals/coinEnemyKills", "below the minimum"},
      {"an empty interval",
       [](json& j) {
         // Equal ends are refused as well, since the maximum has to be strictly above the minimum.
         j["intervals"]["towerBoxSeconds"] = {60, 60};
       },
       "/intervals/towerBoxSeconds", "above the minimum"},
      {"a multiplier of none", [](json& j) { j["enemies"]["healthMultiplier"]["big"] = 0; },
       "/enemies/healthMultiplier/big", "outside"},
  };
  for (const auto& c : cases) {
    json j = base;
    c.edit(j);
    try {
      BalanceTablesFromText(j.dump(), "my-tables.json");
      // ADD_FAILURE records the failure without leaving the test, so the remaining rows still run.
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const SceneDataError& e) {
      EXPECT_EQ(e.file, "my-tables.json") << c.name;
      // The path has to match in full, while the problem only has to contain the row's fragment.
      EXPECT_EQ(e.path, c.path) << c.name << ": " << e.what();
      EXPECT_NE(e.problem.find(c.problem), std::string::npos) << c.name << ": " << e.what();
    }
  }
  // Text that is not JSON at all must also arrive as SceneDataError, not as the JSON library's own
  // exception.
  EXPECT_THROW(BalanceTablesFromText("{", "my-tables.json"), SceneDataError);
}

TEST(BalanceData, AChangedTablesFileChangesPlayWithoutARebuild) {
  testsupport::TempDir dir{"ml-tables"};
  // Runs 240 simulated seconds with a fixed seed and returns the parsed report. The name gives
  // each run its own report, save directory and error file, so no run starts from another's save.
  // With empty tables the --tables flag is left out.
  const auto sim = [&](const std::string& tables, const std::string& name) {
    const std::string flags = tables.empty() ? "" : " --tables " + testsupport::Quoted(tables);
    const testsupport::GameRun r = testsupport::RunGame("sim --seconds 240 --seed 2 --network online --report " +
                                                            testsupport::Quoted(dir / (name + ".json")) +
                                                            " --save-dir " + testsupport::Quoted(dir / name) + flags,
                                                        dir / (name + "-err.txt"));
    EXPECT_EQ(r.code, 0) << name << ": " << r.err;
    return json::parse(testsupport::ReadFile(dir / (name + ".json")));
  };
  // Enemies drawn with two to three times the health: each kill pays more.
  json cheap = json::parse(BalanceTablesText(BalanceTables::Defaults()));
  // Both ends of the default draw, 1.0 to 3.0, are doubled.
  cheap["enemies"]["healthDraw"] = {2.0, 6.0};
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the game opens it.
  std::ofstream(dir / "cheap.json") << cheap.dump();
  std::ofstream(dir / "copy.json") << testsupport::ReadFile(ShippedFile());
  const json base = sim("", "base"), copy = sim((dir / "copy.json").string(), "copy"),
             changed = sim((dir / "cheap.json").string(), "cheap");
  // Equal reports show that a seed repeats its run, without which the differences below would
  // prove nothing about the tables. It also means a report must not contain anything tied to one
  // run, such as its save directory.
  EXPECT_EQ(base, copy);
  EXPECT_NE(base["money"], changed["money"]);
  EXPECT_NE(base["money_curve"], changed["money_curve"]);

  // The towers section exists but is empty, so the error names the missing price key inside it and
  // not the section.
  std::ofstream(dir / "bad.json") << "{\"towers\": {}}";
  const testsupport::GameRun bad =
      testsupport::RunGame("sim --seconds 5 --report " + testsupport::Quoted(dir / "bad-report.json") + " --save-dir " +
                               testsupport::Quoted(dir / "bad") + " --tables " + testsupport::Quoted(dir / "bad.json"),
                           dir / "bad-err.txt");
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.err.find("bad.json: /towers/price: missing required key"), std::string::npos) << bad.err;
}

}  // namespace
