// The first-run tutorial seen from the executable: its script target and dump field, the save flag
// written 11.8 s after the second tap, and a second start that shows nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/RunGame.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

class GuideScript : public ::testing::Test {
 protected:
  std::string SaveFlag() const { return " --save-dir '" + (dir / "save").string() + "'"; }
  testsupport::GameRun Script(const std::string& text) {
    return testsupport::RunScript(text, "--headless --network online" + SaveFlag(), dir.path());
  }
  std::string Saved(const std::string& key) {
    return testsupport::SaveShowKeys(testsupport::RunGame("save show" + SaveFlag(), dir / "show-err.txt").out)[key];
  }
  testsupport::TempDir dir{"ml-guide"};
};

// The dialogs that end the program lie over everything: a dump says which is up, and a touch meant
// for a widget under one names the dialog that covers it.
TEST_F(GuideScript, DumpsNameTheOpenDialogAndATouchItCoversNamesIt) {
  const testsupport::GameRun offline =
      testsupport::RunScript("wait 3\ndump\ntap guide\n", "--headless --network offline" + SaveFlag(), dir.path());
  EXPECT_EQ(offline.code, 2);
  const auto d = testsupport::DumpLines(offline.out);
  ASSERT_EQ(d.size(), 1u) << offline.err;
  EXPECT_EQ(d[0]["dialog"], "nonet");
  EXPECT_EQ(d[0]["guide"], 1) << "the tutorial is still at its first step, under the dialog";
  EXPECT_NE(offline.err.find(":3: cannot reach guide: the tutorial's buy button is covered by NotNetworkInGame"),
            std::string::npos)
      << offline.err;

  const testsupport::GameRun online = Script("dump\nback\ndump\ntap ui:dialog/no\ndump\n");
  ASSERT_EQ(online.code, 0) << online.err;
  const auto e = testsupport::DumpLines(online.out);
  ASSERT_EQ(e.size(), 3u);
  EXPECT_TRUE(e[0]["dialog"].is_null());
  EXPECT_EQ(e[1]["dialog"], "exit");
  EXPECT_TRUE(e[2]["dialog"].is_null());
}

TEST_F(GuideScript, AFreshSaveGoesThroughTheStepsAndTheFlagIsWrittenAtTheEnd) {
  const testsupport::GameRun r = Script(
      "dump\ntap buy\ndump\ntap guide\ndump\ntap guide\ndump\nwait 1.7\ndump\nwait 0.2\ndump\nwait 4.9\ndump\n"
      "wait 4.85\ndump\nwait 0.2\ndump\n");
  ASSERT_EQ(r.code, 0) << r.err;
  const auto d = testsupport::DumpLines(r.out);
  ASSERT_EQ(d.size(), 9u);
  const struct {
    nlohmann::json guide;
    bool openUI;
    int64_t price;
    int freeTowers;
  } expect[] = {{1, true, 100, 0},  {1, true, 100, 0},  {1, true, 110, 1},  {2, false, 121, 2},      {2, false, 121, 2},
                {3, false, 121, 2}, {4, false, 121, 2}, {4, false, 121, 2}, {nullptr, false, 121, 2}};
  for (size_t i = 0; i < d.size(); ++i) {
    EXPECT_EQ(d[i]["guide"], expect[i].guide) << "dump " << i;
    EXPECT_EQ(d[i]["openUI"], expect[i].openUI) << "dump " << i;
    EXPECT_EQ(d[i]["price"], expect[i].price) << "dump " << i;
    int towers = 0;
    for (const auto& v : d[i]["slots"]) towers += v.get<int>() == 1;
    EXPECT_EQ(towers, expect[i].freeTowers) << "dump " << i;
    // The board's buy button was held: the free towers cost nothing and nothing else was bought.
    EXPECT_EQ(d[i]["money"], 5000) << "dump " << i;
  }
  // The flag is written at the end, before any quit; the script ended without one.
  EXPECT_EQ(Saved("Guide"), "bool true");

  const testsupport::GameRun again = Script("dump\ntap buy\ndump\n");
  ASSERT_EQ(again.code, 0) << again.err;
  const auto e = testsupport::DumpLines(again.out);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_TRUE(e[0]["guide"].is_null());
  EXPECT_EQ(e[0]["openUI"], false);
  EXPECT_EQ(e[1]["money"], 4900) << "the board's buy button works at once";
  // The guide target is gone: a script that asks for it fails with its line.
  const testsupport::GameRun gone = Script("tap guide\n");
  EXPECT_EQ(gone.code, 2);
  EXPECT_NE(gone.err.find(":1:"), std::string::npos) << gone.err;
  EXPECT_NE(gone.err.find("tutorial"), std::string::npos) << gone.err;
}

TEST_F(GuideScript, AScriptEndedBeforeTheEndLeavesTheFlagFalse) {
  ASSERT_EQ(Script("tap guide\ntap guide\nwait 11.7\n").code, 0);
  EXPECT_EQ(Saved("Guide"), "bool false");
  const testsupport::GameRun r = Script("dump\n");
  ASSERT_EQ(testsupport::DumpLines(r.out).size(), 1u);
  EXPECT_EQ(testsupport::DumpLines(r.out)[0]["guide"], 1);
}

}  // namespace
