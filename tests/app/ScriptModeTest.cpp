// The script mode of the executable: touches from a file, state dumps, exit codes, and what the save
// store holds after a run that quit and after one that was simply ended.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/RunGame.h"
#include "support/SaveFolder.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using testsupport::DumpLines;
using testsupport::GameRun;

namespace {

class ScriptModeTest : public ::testing::Test {
 protected:
  // Past the first-run tutorial, so that the board takes touches from the first frame.
  void SetUp() override { testsupport::SeedFinishedTutorial(dir / "save"); }

  GameRun Exec(const std::string& args) { return testsupport::RunGame(args, dir / "err.txt"); }
  GameRun Script(const std::string& text) {
    const fs::path f = dir / "s.txt";
    std::ofstream(f) << text;
    return Exec("--headless --network online --script " + f.string() + " --save-dir " + (dir / "save").string());
  }
  std::string Err() const { return testsupport::ReadFile(dir / "err.txt"); }
  /// The value column of `save show` for a key.
  std::string Saved(const std::string& key) {
    const auto keys = testsupport::SaveShowKeys(Exec("save show --save-dir " + (dir / "save").string()).out);
    const auto it = keys.find(key);
    return it == keys.end() ? "" : it->second.substr(it->second.find(' ') + 1);
  }

  testsupport::TempDir tmp{"ml-script"};
  const fs::path& dir = tmp.path();
};

TEST_F(ScriptModeTest, PurchasesShowInTheDumpWithTheRisingPrice) {
  const GameRun r = Script("dump\ntap buy\ntap buy   # two in a row\n\ndump\n");
  ASSERT_EQ(r.code, 0) << Err();
  const auto d = DumpLines(r.out);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0]["money"], 5000);
  EXPECT_EQ(d[0]["price"], 100);
  EXPECT_EQ(d[0]["coins"], 50);
  EXPECT_EQ(d[1]["money"], 4790);
  EXPECT_EQ(d[1]["price"], 121);
  EXPECT_EQ(d[1]["slots"], nlohmann::json({1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(d[1]["bases"], nlohmann::json({0, 0, 0, 0, 0}));
  EXPECT_EQ(d[1]["openUI"], false);
  EXPECT_EQ(d[1]["camera"].size(), 3u);
  EXPECT_GT(d[1]["time"].get<double>(), d[0]["time"].get<double>());
}

TEST_F(ScriptModeTest, MergeAndMoveReachTheStoreOnlyThroughQuit) {
  ASSERT_EQ(Script("tap buy\ntap buy\ntap buy\ndrag slot:0 slot:1\nwait 1.5\ndrag slot:1 base:3\nquit\n").code, 0)
      << Err();
  EXPECT_EQ(Saved("HebingTowerIndex"), "[-1,-1,0,-1,-1,-1,-1,-1,-1,-1]");
  EXPECT_EQ(Saved("DizuoTowerIndex"), "[-1,-1,-1,1,-1]");
  // A run that simply ends loses what it did in memory.
  ASSERT_EQ(Script("tap buy\ndrag slot:2 bin\n").code, 0) << Err();
  EXPECT_EQ(Saved("HebingTowerIndex"), "[-1,-1,0,-1,-1,-1,-1,-1,-1,-1]");
  const GameRun r = Script("dump\n");
  ASSERT_EQ(r.code, 0);
  const auto d = DumpLines(r.out);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0]["slots"], nlohmann::json({0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(d[0]["bases"], nlohmann::json({0, 0, 0, 2, 0}));
  EXPECT_EQ(d[0]["unlockedMax"], 1);
}

TEST_F(ScriptModeTest, ABadLineStopsTheRunWithItsNumber) {
  struct Case {
    const char* script;
    const char* where;
  };
  const Case cases[] = {{"tap buy\nwait soon\ndump\n", ":2:"},
                        {"dump\n\nbogus\n", ":3:"},
                        {"tap slot:12\n", ":1:"},
                        {"drag slot:0\n", ":1:"},
                        {"wait -1\n", ":1:"}};
  for (const Case& c : cases) {
    const GameRun r = Script(c.script);
    EXPECT_EQ(r.code, 2) << c.script;
    EXPECT_NE(Err().find(c.where), std::string::npos) << c.script << " -> " << Err();
  }
  const GameRun r = Script("dump\nnope\ndump\n");
  EXPECT_EQ(DumpLines(r.out).size(), 1u);  // nothing after the bad line runs
}

TEST_F(ScriptModeTest, AnUnreadableScriptFailsCleanly) {
  const GameRun r =
      Exec("--headless --script " + (dir / "missing.txt").string() + " --save-dir " + (dir / "save").string());
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(Err().find("missing.txt"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(ScriptModeTest, TheBotBuysMergesAndFillsTheBasesThroughTouches) {
  const fs::path report = dir / "report.json";
  // A fresh save: the bot takes the tutorial's two free towers first.
  const GameRun r = Exec("sim --seconds 600 --seed 5 --network online --report " + report.string() + " --save-dir " +
                         (dir / "fresh").string());
  ASSERT_EQ(r.code, 0) << Err();
  std::ifstream in(report);
  const nlohmann::json j = nlohmann::json::parse(in);
  for (const char* k : {"seconds", "frames", "money", "towers_bought", "merges", "moves", "swaps", "discards",
                        "highest_level", "slots", "bases"})
    EXPECT_TRUE(j.contains(k)) << k;
  EXPECT_EQ(j["seconds"], 600.0);
  EXPECT_GE(j["frames"].get<int64_t>(), 36000);
  // The starting money alone pays for 18 towers of level 1; 16 of them merge up to level 5.
  EXPECT_GE(j["towers_bought"].get<int>(), 18);
  EXPECT_GE(j["merges"].get<int>(), 15);
  EXPECT_GE(j["moves"].get<int>(), 1);
  EXPECT_GE(j["highest_level"].get<int>(), 5);
  int onBases = 0;
  for (const auto& v : j["bases"]) onBases += v.get<int>() > 0;
  EXPECT_GE(onBases, 1);
  EXPECT_EQ(j["slots"].size(), 10u);
}

}  // namespace
