// Headless runs of the executable behave as a window would: the screen size of --size (the window's
// default when absent) and a save on every way out, the dialogs' buttons included.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/savestore.h"
#include "support/RunGame.h"
#include "support/TempDir.h"
#include "support/SaveFolder.h"

namespace fs = std::filesystem;

namespace {

// Plays short scripts in the real executable, then compares their dumps with what a separate `save
// show` run reads from the same folder. SetUp seeds that folder anew for each test, but all runs
// within a test share it, so a later case in a loop starts from what the earlier ones left.
class HeadlessRun : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::SeedFinishedTutorial(save()); }
  fs::path save() const { return dir / "save"; }
  std::string SaveFlag() const { return " --save-dir '" + save().string() + "'"; }
  testsupport::GameRun Script(const std::string& text, const std::string& flags) {
    return testsupport::RunScript(text, "--headless --network online" + flags + SaveFlag(), dir.path());
  }
  std::map<std::string, std::string> Show() {
    const testsupport::GameRun r = testsupport::RunGame("save show" + SaveFlag(), dir / "show-err.txt");
    EXPECT_EQ(r.code, 0) << r.err;
    return testsupport::SaveShowKeys(r.out);
  }
  testsupport::TempDir dir{"ml-headless"};
};

TEST_F(HeadlessRun, TheCameraFollowsTheSizeFlag) {
  // The shape of the screen decides, not its size: 960/540 is about 1.78 and keeps the near
  // position, while 2052/1080 = 1.9 and 1600/720, about 2.22, both get the far one.
  const struct {
    const char* flags;
    double y, z;
  } cases[] = {{"", 42.2, -21.5},
               {" --size 1080x2052", 47.0, -24.0},
               {" --size 540x960", 42.2, -21.5},
               {" --size 720x1600", 47.0, -24.0}};
  for (const auto& c : cases) {
    const testsupport::GameRun r = Script("dump\n", c.flags);
    ASSERT_EQ(r.code, 0) << c.flags << ": " << r.err;
    const auto d = testsupport::DumpLines(r.out);
    ASSERT_EQ(d.size(), 1u) << c.flags;
    EXPECT_NEAR(d[0]["camera"][0].get<double>(), 0.0, 1e-3) << c.flags;
    EXPECT_NEAR(d[0]["camera"][1].get<double>(), c.y, 1e-3) << c.flags;
    EXPECT_NEAR(d[0]["camera"][2].get<double>(), c.z, 1e-3) << c.flags;
  }
}

TEST_F(HeadlessRun, TheScreenIsTheWindowsDefaultWithoutTheFlag) {
  // A touch beyond the screen is a script error: (700, 1200) lies on a 1080x1920 screen only.
  const struct {
    const char* flags;
    int code;
  } cases[] = {{"", 2}, {" --size 540x960", 2}, {" --size 1080x1920", 0}, {" --size 720x1280", 0}};
  // On 540x960 the point is outside on both axes; 720x1280 just holds it, as 700 < 720 and 1200 <
  // 1280.
  for (const auto& c : cases) {
    const testsupport::GameRun r = Script("tap screen:700,1200\n", c.flags);
    EXPECT_EQ(r.code, c.code) << "size flags \"" << c.flags << "\": " << r.err;
    if (c.code == 2) EXPECT_NE(r.err.find("540x960"), std::string::npos) << r.err;
  }
}

TEST_F(HeadlessRun, QuittingThroughTheExitDialogSaves) {
  // Two bought towers merge in slot 1, and the result goes to base 2 before the back key opens the
  // dialog. The last dump lies behind the quit and must never be reached.
  const testsupport::GameRun r = Script(
      "tap buy\ntap buy\ndrag slot:0 slot:1\nwait 1.5\ndrag slot:1 base:2\nwait 0.5\nback\ntap ui:dialog/yes\nwait "
      "5\ndump\n",
      "");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(testsupport::DumpLines(r.out).empty()) << "the run ends at the quit";
  auto s = Show();
  EXPECT_EQ(s["Money"], "long 4790");
  // The save counts tower levels from 0 and uses -1 for an empty place, so the merged level 2
  // tower is stored as 1.
  EXPECT_EQ(s["DizuoTowerIndex"], "int[] [-1,-1,1,-1,-1]");
  EXPECT_EQ(s["HebingTowerIndex"], "int[] [-1,-1,-1,-1,-1,-1,-1,-1,-1,-1]");
}

TEST_F(HeadlessRun, QuittingThroughTheNoNetworkDialogSaves) {
  // Offline, the dialog opens at once and holds the board; the towers on the bases earn meanwhile.
  testsupport::WriteSaveFolder(save(),
                               [](SaveStore& st) { st.SaveIntList("DizuoTowerIndex", std::vector<int32_t>(5, 0)); });
  // Calls RunScript directly because Script() always passes `--network online`.
  const testsupport::GameRun r = testsupport::RunScript("wait 20\ndump\ntap ui:nonet/quit\nwait 5\ndump\n",
                                                        "--headless --network offline" + SaveFlag(), dir.path());
  ASSERT_EQ(r.code, 0) << r.err;
  const auto d = testsupport::DumpLines(r.out);
  ASSERT_EQ(d.size(), 1u) << "the run ends at the quit";
  const int64_t earned = d[0]["money"].get<int64_t>();
  // Without income the saved sum could equal the starting 5000, and the check below would pass
  // even if the quit saved nothing.
  ASSERT_GT(earned, 5000);
  const std::string money = Show()["Money"];
  ASSERT_EQ(money.rfind("long ", 0), 0u) << money;
  // At least, not equal: the towers may earn more between the dump and the quit. substr(5) skips
  // "long ".
  EXPECT_GE(std::stoll(money.substr(5)), earned);
}

TEST_F(HeadlessRun, TheExitDialogsNoKeepsPlaying) {
  const testsupport::GameRun r = Script("tap buy\nback\ntap ui:dialog/no\ntap buy\ndump\n", "");
  ASSERT_EQ(r.code, 0) << r.err;
  const auto d = testsupport::DumpLines(r.out);
  ASSERT_EQ(d.size(), 1u);
  // The second purchase landed, so the board takes input again after the dialog. Dumps count
  // levels from 1, unlike the save.
  EXPECT_EQ(d[0]["slots"][1], 1);
  // Nothing was saved: the run ended without a quit.
  EXPECT_EQ(Show()["Money"], "long 5000");
}

}  // namespace
