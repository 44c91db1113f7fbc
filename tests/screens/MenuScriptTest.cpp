// The menu through the executable's script mode: ui: targets (scrolled into view with real drags),
// the menu's dump fields, bad targets with their line numbers, and settings that outlive the process.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/savestore.h"
#include "platform/sqlite/SqliteSaveStore.h"
#include "support/SaveFolder.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a save folder of its own, seeds it through the save store, runs the executable on
// it as a child process and checks the parsed dumps, the error text and the exit code. Nothing is
// shared in memory with the game, so anything a run should see must be written to the folder
// before Run. Two Run calls in one test use the same folder, and the second starts from what the
// first one saved.
class MenuScript : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep the folders apart when several test processes run
    // side by side.
    dir = fs::temp_directory_path() / ("ml-menu-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was aborted before TearDown may have left a folder under the same name; its save
    // would leak into this test.
    fs::remove_all(dir);
    fs::create_directories(dir / "save");
    // A save with the tutorial done, plus what the test asks for.
    testsupport::SeedFinishedTutorial(dir / "save");
  }
  void TearDown() override { fs::remove_all(dir); }

  // h is a level index from 0 to 49, and everything up to and including it is unlocked: Unlock(5)
  // sets the first six of the fifty entries, which the screen shows as levels 1 to 6.
  void Unlock(int h) {
    std::vector<bool> lock(50, false);
    for (int k = 0; k <= h; ++k) lock[static_cast<size_t>(k)] = true;
    testsupport::WriteSaveFolder(dir / "save", [&](SaveStore& s) { s.SaveBoolList("TowerLockState", lock); });
  }
  void Coins(int64_t c) {
    testsupport::WriteSaveFolder(dir / "save", [&](SaveStore& s) { s.SaveLong("Coin", c); });
  }

  /// Runs the script; returns the exit code, fills `dumps` and `err`.
  int Run(const std::string& text, const std::string& flags = "") {
    // The stream is a temporary that closes at the end of its statement, so the whole script is on
    // disk before the child process starts. Each Run overwrites the script of the one before.
    const fs::path f = dir / "s.txt";
    std::ofstream(f) << text;
    // The flags are glued straight onto the save path, so a caller must begin them with a space,
    // as in " --ads always". Standard error goes to a file because popen hands back standard
    // output only.
    const std::string cmd = std::string(ML_MERGELANES_EXE) + " --headless --network online --script " + f.string() +
                            " --save-dir " + (dir / "save").string() + flags + " 2>" + (dir / "err.txt").string();
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return -1;
    std::string out;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    // The pipe has been read to its end by now. pclose then waits for the child and returns its
    // wait status, which still has to be unpacked below.
    const int status = ::pclose(p);
    // Dumps of an earlier Run are dropped. Only output lines that begin with a brace count as
    // dumps; one that is not valid JSON throws and fails the test.
    dumps.clear();
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
      if (!line.empty() && line[0] == '{') dumps.push_back(nlohmann::json::parse(line));
    std::ifstream e(dir / "err.txt");
    err.assign(std::istreambuf_iterator<char>(e), {});
    // A run that did not end by a normal exit gives -1, the same as a failed popen, so neither can
    // be taken for exit code 0 or 2.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path dir;
  // One object per dump command of the last Run, in script order.
  std::vector<nlohmann::json> dumps;
  std::string err;
};

}  // namespace

TEST_F(MenuScript, DumpShowsTheMenuAndRowsAsShownAtTheLastOpening) {
  Unlock(5);
  ASSERT_EQ(Run("dump\ntap menu\ndump\ntap ui:menu/tab/user\ndump\ntap ui:menu/back\ndump\n"), 0) << err;
  ASSERT_EQ(dumps.size(), 4u);
  EXPECT_EQ(dumps[0]["menuOpen"], false);
  EXPECT_EQ(dumps[1]["menuOpen"], true);
  EXPECT_EQ(dumps[1]["tab"], "tower");
  EXPECT_EQ(dumps[2]["tab"], "user");
  EXPECT_EQ(dumps[3]["menuOpen"], false);
  EXPECT_EQ(dumps[3]["openUI"], false);
  // The rows are read from the last dump, taken after the menu was closed: they keep the state of
  // the last opening.
  const std::vector<std::string> rows = dumps[3]["menuRows"];
  ASSERT_EQ(rows.size(), 50u);
  const std::vector<std::string> head(rows.begin(), rows.begin() + 8);
  // With h = 5 the advert row is index h - 4 = 1, the coin rows are h - 3 and h - 2, and the rest
  // from index 4 is locked.
  EXPECT_EQ(head, (std::vector<std::string>{"choose", "ads", "coin", "coin", "lock", "lock", "lock", "lock"}));
  EXPECT_EQ(dumps[1]["unlockMax"], 5);
  EXPECT_EQ(dumps[1]["coinPrices"].size(), 50u);
  // An untouched coin price is 5 + 2 * index, so the last level costs 5 + 2 * 49 = 103.
  EXPECT_EQ(dumps[1]["coinPrices"][49], 103);
  EXPECT_EQ(dumps[1]["levelUpCoin"], 2);
  EXPECT_EQ(dumps[1]["upgrades"], nlohmann::json::array({0, 0, 0}));
  EXPECT_EQ(dumps[1]["offer"], 1.0);
}

TEST_F(MenuScript, FarRowsAreScrolledIntoViewAndTapped) {
  Unlock(49);
  Coins(500);
  // Targets carry the shown level, dump arrays the index one below it. With all levels unlocked,
  // level 48 (index 47) is the last coin row and level 45 (index 44) the last one that can be
  // chosen.
  ASSERT_EQ(Run("tap menu\ntap ui:menu/coinbuy/48\ntap ui:menu/choose/45\ntap ui:menu/choose/1\ndump\n"), 0) << err;
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0]["chosen"], 0);
  // Index 47 costs 5 + 2 * 47 = 99, and the purchase raises it to 101. The slots hold shown
  // levels, hence 48 rather than 47.
  EXPECT_EQ(dumps[0]["coins"], 500 - 99);
  EXPECT_EQ(dumps[0]["coinPrices"][47], 101);
  EXPECT_EQ(dumps[0]["slots"][0], 48);
}

TEST_F(MenuScript, UnreachableTargetsAreBadLinesWithTheirNumbers) {
  struct Case {
    const char* script;
    const char* where;
  };
  // The four ways to miss: the menu is closed, the widget sits on another tab, the row is locked
  // and so has no choose button, or the level is beyond the fifty. The blank line in the third
  // script is counted, which makes its bad line number 3.
  for (const Case& c : {Case{"tap ui:menu/back\n", ":1: ui:menu/back is not shown"},
                        Case{"tap menu\ntap ui:menu/levelup\n", ":2: ui:menu/levelup is not shown"},
                        Case{"tap menu\n\ntap ui:menu/choose/3\n", ":3: ui:menu/choose/3 is not shown"},
                        Case{"tap menu\ntap ui:menu/choose/51\n", ":2: ui:menu/choose/51 is not shown"}}) {
    EXPECT_EQ(Run(c.script), 2) << c.script;
    EXPECT_NE(err.find(c.where), std::string::npos) << c.script << err;
  }
}

TEST_F(MenuScript, SwitchesAndPurchasesSurviveARestart) {
  Coins(20);
  ASSERT_EQ(Run("tap menu\ntap ui:menu/tab/settings\ntap ui:menu/volume\ntap ui:menu/shadow\n"
                "tap ui:menu/tab/user\ntap ui:menu/offer\ntap ui:menu/levelup\ndump\nquit\n"),
            0)
      << err;
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0]["volume"], false);
  EXPECT_EQ(dumps[0]["shadow"], false);
  // The comparison is between doubles, so the dump must print 0.98 itself; the float 0.98f widened
  // to a double would be 0.98000001907 and fail.
  EXPECT_EQ(dumps[0]["offer"], 0.98);
  EXPECT_EQ(dumps[0]["price"], 98);
  // The offer upgrade costs 5 and the first enemy level 2, which leaves 13.
  EXPECT_EQ(dumps[0]["coins"], 20 - 5 - 2);
  ASSERT_EQ(Run("dump\n"), 0) << err;
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0]["volume"], false);
  EXPECT_EQ(dumps[0]["shadow"], false);
  // The order is power, speed, offer. The next enemy level costs 2 + 2 * 1 = 4.
  EXPECT_EQ(dumps[0]["upgrades"], nlohmann::json::array({0, 0, 1}));
  EXPECT_EQ(dumps[0]["levelUpCoin"], 4);
  EXPECT_EQ(dumps[0]["enemyLevel"], 1);
  EXPECT_EQ(dumps[0]["price"], 98);
}

TEST_F(MenuScript, TheBackKeyClosesTheMenuAndOnlyThePlayFieldAsksToQuit) {
  // The second back arrives on the play field and brings up the quit dialog, so its "no" can be
  // tapped and the script reaches the second dump.
  ASSERT_EQ(Run("tap menu\nback\ndump\nback\ntap ui:dialog/no\ndump\n"), 0) << err;
  ASSERT_EQ(dumps.size(), 2u);
  EXPECT_EQ(dumps[0]["menuOpen"], false);
  // The first back closed the menu, so no dialog was there to answer.
  EXPECT_EQ(Run("tap menu\nback\ntap ui:dialog/no\n"), 2);
  EXPECT_NE(err.find(":3: ui:dialog/no is not shown"), std::string::npos) << err;
}

TEST_F(MenuScript, TheBotSpendsItsCoinsInTheMenu) {
  Unlock(10);
  Coins(300);
  const fs::path report = dir / "report.json";
  const std::string cmd = std::string(ML_MERGELANES_EXE) + " sim --seconds 300 --seed 3 --network online --report " +
                          report.string() + " --save-dir " + (dir / "save").string() + " 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(report);
  const nlohmann::json r = nlohmann::json::parse(in);
  EXPECT_GT(r["coins_spent"].get<int64_t>(), 100);
  EXPECT_GE(r["upgrades"].get<int64_t>(), 3);
  EXPECT_GE(r["enemy_level_max"].get<int64_t>(), 1);
  const std::vector<int64_t> curve = r["enemy_level"];
  ASSERT_GE(curve.size(), 5u);
  EXPECT_EQ(curve.front(), 0);
  // The curve of enemy levels over the run starts at 0 and may not fall, so its last sample must
  // equal the reported maximum.
  EXPECT_TRUE(std::is_sorted(curve.begin(), curve.end()));
  EXPECT_EQ(curve.back(), r["enemy_level_max"].get<int64_t>());
  // The buy button was set to the highest level the list lets it choose (h - 5 = 5 at least).
  auto store = SqliteSaveStore::OpenExisting((dir / "save").string());
  ASSERT_TRUE(store);
  EXPECT_GE(store->LoadInt("ChooseTowerIndex", 0), 5);
  // Coin balance of the whole run: what is left plus what was spent equals the 300 seeded plus
  // what was earned.
  EXPECT_EQ(store->LoadLong("Coin", 0) + r["coins_spent"].get<int64_t>(), 300 + r["coins_earned"].get<int64_t>());
}

TEST_F(MenuScript, GreyedButtonsTakeTheTapAndDoNothing) {
  Coins(500);
  // 25 is the cap of the power track, and the enemy level of this save is 0, so the power and
  // level-down buttons are both greyed. Unlike a hidden target, a greyed one still accepts the
  // script's tap: the run ends with 0, not 2.
  testsupport::WriteSaveFolder(dir / "save", [](SaveStore& s) { s.SaveInt("PowerUpgradeLevel", 25); });
  ASSERT_EQ(Run("tap menu\ntap ui:menu/tab/user\ntap ui:menu/power\ntap ui:menu/leveldown\ndump\n"), 0) << err;
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0]["coins"], 500);
  EXPECT_EQ(dumps[0]["upgrades"], nlohmann::json::array({25, 0, 0}));
  EXPECT_EQ(dumps[0]["enemyLevel"], 0);
  EXPECT_EQ(dumps[0]["tab"], "user");
}

TEST_F(MenuScript, AdvertPurchasesAndTheLevelDownGoThroughTheAdvertManager) {
  Unlock(5);
  // Level and price are stored separately and must be seeded as a matching pair: 2 + 2 * 3 = 8.
  // One level down gives level 2 and 2 + 2 * 2 = 6.
  testsupport::WriteSaveFolder(dir / "save", [](SaveStore& s) {
    s.SaveLong("EnemyLevel", 3);
    s.SaveLong("LevelUpCoin", 8);
  });
  // Each advert runs 13 seconds before its close button is tapped, and one more second passes
  // before the dump looks for the reward.
  ASSERT_EQ(Run("tap menu\ndump\ntap ui:menu/adsbuy/2\nwait 13\ntap ui:ad/close\nwait 1\ndump\n"
                "tap ui:menu/tab/user\ntap ui:menu/leveldown\nwait 13\ntap ui:ad/close\nwait 1\ndump\n",
                " --ads always"),
            0)
      << err;
  ASSERT_EQ(dumps.size(), 3u);
  EXPECT_EQ(dumps[0]["ads"]["banner"], false) << "the menu hides the banner";
  EXPECT_EQ(dumps[1]["slots"][0], 2) << "the watched advert gave a level-2 tower";
  EXPECT_EQ(dumps[2]["enemyLevel"], 2);
  EXPECT_EQ(dumps[2]["levelUpCoin"], 6);
}

TEST_F(MenuScript, AFullBoardRefusesTheAdvertPurchaseBeforeAnyAdvert) {
  Unlock(5);
  // Ten entries of index 0 put a level 1 tower in every slot, so there is no room for the advert's
  // tower.
  testsupport::WriteSaveFolder(dir / "save",
                               [](SaveStore& s) { s.SaveIntList("HebingTowerIndex", std::vector<int32_t>(10, 0)); });
  // The dump comes half a second after the tap, when an advert that had been started would still
  // be on screen.
  ASSERT_EQ(Run("tap menu\ntap ui:menu/adsbuy/2\nwait 0.5\ndump\n", " --ads always"), 0) << err;
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_TRUE(dumps[0]["ads"]["showing"].is_null()) << dumps[0]["ads"];
  EXPECT_EQ(dumps[0]["menuOpen"], true);
}

TEST_F(MenuScript, LockedRowsSayHowTheyAreHad) {
  Unlock(5);
  ASSERT_EQ(Run("tap menu\ndump\ntap ui:menu/lock/9\ndump\n"), 0) << err;
  ASSERT_EQ(dumps.size(), 2u);
  EXPECT_TRUE(dumps[0]["menuNotice"].is_null());
  EXPECT_EQ(dumps[1]["menuNotice"], "Merge two level 8 towers to unlock");
  EXPECT_EQ(dumps[1]["chosen"], dumps[0]["chosen"]);
}

TEST_F(MenuScript, EarningsWhileAwayAreSwitchedInTheMenuAndPaidForAGivenAbsence) {
  // Off by default: a given absence pays nothing.
  ASSERT_EQ(Run("dump\nquit\n", " --away 3600"), 0) << err;
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0]["away"], false);
  EXPECT_TRUE(dumps[0]["awayReward"].is_null());
  // Kept to compare with the balance after the paid absence; the run in between must not change
  // the money.
  const int64_t money = dumps[0]["money"];
  // Switched on, with a pace of 1000 a minute stored by an earlier play.
  ASSERT_EQ(Run("tap menu\ntap ui:menu/tab/settings\ntap ui:menu/away\ndump\nquit\n"), 0) << err;
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0]["away"], true);
  testsupport::WriteSaveFolder(dir / "save", [](SaveStore& s) { s.SaveLong("AwayRate", 1000); });
  ASSERT_EQ(Run("dump\nquit\n", " --away 3600"), 0) << err;
  ASSERT_EQ(dumps.size(), 1u);
  // An hour at 1000 a minute makes 60000; the expected pay is a fifth of it, 12000.
  EXPECT_EQ(dumps[0]["awayReward"], 12000);
  EXPECT_EQ(dumps[0]["money"], money + 12000);
  // Under five minutes: nothing.
  ASSERT_EQ(Run("dump\n", " --away 299"), 0) << err;
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_TRUE(dumps[0]["awayReward"].is_null());
  // A bad absence is a bad flag.
  EXPECT_EQ(Run("dump\n", " --away -1"), 2);
  EXPECT_EQ(Run("dump\n", " --away soon"), 2);
}
