// The popups, bars and hazard through script mode of the executable: ui:popup/... targets, the dump
// fields, and a board that ignores taps while a popup is open.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/savestore.h"
#include "screens/PopupRegistry.h"
#include "support/RunGame.h"
#include "support/TempDir.h"
#include "support/SaveFolder.h"

namespace fs = std::filesystem;

namespace {

class PopupScript : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::SeedFinishedTutorial(dir / "save"); }
  testsupport::GameRun Script(const std::string& text) {
    return testsupport::RunScript(
        text, "--headless --network online --ads never --save-dir '" + (dir / "save").string() + "'", dir.path());
  }
  testsupport::TempDir dir{"ml-popups"};
};

TEST_F(PopupScript, TheBoxPopupBlocksTheBoardAndItsFreeButtonGivesTwoTowers) {
  const auto r =
      Script("tap boxbutton\ndump\ntap buy\ntap ui:popup/box/ads\ndump\ntap ui:popup/box/free\nwait 0.6\ndump\n");
  ASSERT_EQ(r.code, 0) << r.err;
  const auto d = testsupport::DumpLines(r.out);
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0]["popup"], "box");
  EXPECT_EQ(d[0]["openUI"], true);
  EXPECT_EQ(d[1]["popup"], "box");  // the greyed advert button keeps the box
  EXPECT_EQ(d[1]["money"], d[0]["money"]);
  EXPECT_EQ(d[1]["slots"][0], 0);
  EXPECT_TRUE(d[2]["popup"].is_null());
  EXPECT_EQ(d[2]["openUI"], false);
  EXPECT_GT(d[2]["slots"][0].get<int>(), 0);
  EXPECT_GT(d[2]["slots"][1].get<int>(), 0);
  EXPECT_EQ(d[2]["slots"][2], 0);
}

TEST_F(PopupScript, DumpsCarryTheBarsTheNoticeAndTheHazard) {
  const auto r =
      Script("tap buy\ntap buy\ndrag slot:0 slot:1\ndump\nwait 2.6\ndump\nwait 44\ndump\ntap bar:power\ndump\n");
  ASSERT_EQ(r.code, 0) << r.err;
  const auto d = testsupport::DumpLines(r.out);
  ASSERT_EQ(d.size(), 4u);
  EXPECT_EQ(d[0]["notice"], 2);
  EXPECT_EQ(d[0]["unlockedMax"], 1);
  EXPECT_EQ(d[0]["power"]["state"], "filling");
  EXPECT_EQ(d[0]["speed"]["state"], "filling");
  EXPECT_EQ(d[0]["speed"]["kills"], 0);
  EXPECT_TRUE(d[0]["hazard"].is_null());
  EXPECT_TRUE(d[1]["notice"].is_null());
  EXPECT_EQ(d[2]["power"]["state"], "ready");
  EXPECT_EQ(d[2]["power"]["fill"], 1.0);
  EXPECT_EQ(d[3]["power"]["state"], "running");
  EXPECT_EQ(d[3]["doublePower"], true);
  EXPECT_TRUE(d[3]["popup"].is_null());  // no advert: no offer
}

TEST_F(PopupScript, AHiddenPopupButtonIsAScriptError) {
  const auto r = Script("tap ui:popup/coin/one\n");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("popup/coin/one"), std::string::npos) << r.err;
}

}  // namespace

namespace {

TEST_F(PopupScript, TheBotStartsBoostsAndAnswersPopupsInTheSimReport) {
  const fs::path report = dir / "report.json";
  const auto r = testsupport::RunGame(
      "sim --seconds 600 --seed 2 --save-dir '" + (dir / "save").string() + "' --report '" + report.string() + "'",
      dir / "stderr.txt");
  ASSERT_EQ(r.code, 0) << r.err;
  std::ifstream in(report);
  const nlohmann::json j = nlohmann::json::parse(in);
  EXPECT_GT(j["boosts_started"]["power"].get<int>(), 5);
  EXPECT_GT(j["boosts_started"]["speed"].get<int>(), 2);
  ASSERT_EQ(j["hazards"].size(), 5u);
  EXPECT_TRUE(j["hazards"].contains("DelDizuoTower"));
  // One count for every popup of the table, by its key.
  ASSERT_EQ(j["popups"].size(), PopupRegistry::kCount);
  for (const PopupKind& p : PopupRegistry::All()) EXPECT_TRUE(j["popups"].contains(p.kind)) << p.kind;
  // Which popups come up depends on the course of the game (the coin offer's schedule is the play
  // tests'); ten minutes of play bring some for the bot to answer.
  int answered = 0;
  for (const auto& [kind, count] : j["popups"].items()) answered += count.get<int>();
  EXPECT_GT(answered, 0);
  EXPECT_GE(j["towers_lost_to_hazard"].get<int>(), 0);
}

}  // namespace
