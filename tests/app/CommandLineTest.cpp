// The executable end to end: headless runs, the save tools, bad flags and bad scene data.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/RunGame.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using testsupport::GameRun;

namespace {

// Each test starts the real executable as a child process and judges it by its exit code, its
// standard output and the text in stderr.txt. The runs of one test share that file and the save
// folder under the fixture's temporary directory, so `save show` can read back what an earlier
// headless run stored. Stderr() therefore has to be read before the next Exec, which sends its
// messages to the same path.
class CommandLine : public ::testing::Test {
 protected:
  // Callers use `env` for whatever must stand before the program: a variable assignment in one
  // test, a `timeout` wrapper in another.
  GameRun Exec(const std::string& args, const std::string& env = "") {
    return testsupport::RunGame(args, tmp / "stderr.txt", env);
  }
  std::string Stderr() const { return testsupport::ReadFile(tmp / "stderr.txt"); }
  std::string SaveDir() const { return "--save-dir " + testsupport::Quoted(tmp / "save"); }

  /// `save show` as a map from key to "TYPE VALUE".
  std::map<std::string, std::string> Show() {
    const GameRun r = Exec("save show " + SaveDir());
    // EXPECT, not ASSERT: a fatal assertion returns without a value and would not compile in a
    // function that returns a map.
    EXPECT_EQ(r.code, 0) << Stderr();
    return testsupport::SaveShowKeys(r.out);
  }
  testsupport::TempDir tmp{"ml-cli"};
  // Must stay below tmp: members are initialised in the order of declaration, and this one calls
  // tmp.path().
  const fs::path& dir = tmp.path();
};

}  // namespace

TEST_F(CommandLine, HeadlessRunWritesEveryDefaultKey) {
  const GameRun r = Exec("--headless --seconds 1 " + SaveDir());
  ASSERT_EQ(r.code, 0) << Stderr();
  const auto keys = Show();
  EXPECT_EQ(keys.size(), 18u);
  EXPECT_EQ(keys.at("Money"), "long 5000");
  EXPECT_EQ(keys.at("Coin"), "long 50");
  EXPECT_EQ(keys.at("Guide"), "bool false");
  EXPECT_EQ(keys.at("Volume"), "bool true");
  EXPECT_EQ(keys.at("ChooseTowerIndex"), "int 0");
  EXPECT_EQ(keys.at("DizuoTowerIndex"), "int[] [-1,-1,-1,-1,-1]");
  EXPECT_EQ(keys.at("HebingTowerIndex"), "int[] [-1,-1,-1,-1,-1,-1,-1,-1,-1,-1]");
  const std::string coins = keys.at("BuyTowerCoin");
  // rfind with position 0 can match at the start only, which makes it a prefix test. The list's
  // two ends are checked: steps of 2 from 5 reach 5 + 2 x 49 = 103 at the 50th entry.
  EXPECT_EQ(coins.rfind("int[] [5,7,9,", 0), 0u) << coins;
  EXPECT_NE(coins.find(",101,103]"), std::string::npos) << coins;
  const std::string money = keys.at("BuyTowerMoney");
  EXPECT_EQ(money.rfind("long[] [100,11904,42579,", 0), 0u) << money;
  // Also a check on exactness: doubles of this size lie 64 apart and the figure is no multiple of
  // 64, so a detour through floating point would change its last digits.
  EXPECT_NE(money.find(",535112743929310000]"), std::string::npos) << money;  // 2500 x the level-50 base
  std::string locks = "bool[] [true";
  // One true and 49 false make 50 entries, with only the first tower unlocked.
  for (int i = 0; i < 49; ++i) locks += ",false";
  EXPECT_EQ(keys.at("TowerLockState"), locks + "]");
  // Keys come sorted.
  const GameRun again = Exec("save show " + SaveDir());
  // Read from the raw output, since the map that Show() returns would sort the keys by itself and
  // hide a wrong order.
  EXPECT_EQ(again.out.substr(0, again.out.find(' ')), "BuyTowerCoin");
}

TEST_F(CommandLine, GarbageSaveIsSetAsideAndTheGameStartsFresh) {
  fs::create_directories(dir / "save");
  {
    // The stream closes at the end of this block, so the bytes are written out before the game
    // opens the file.
    std::ofstream f(dir / "save" / "save.db", std::ios::binary);
    f << "this is not a database, just some garbage bytes that a crash left behind";
  }
  const GameRun r = Exec("--headless --seconds 1 " + SaveDir());
  ASSERT_EQ(r.code, 0) << Stderr();
  bool setAside = false;
  // Only the start of the name is compared; what follows the dash is left open.
  for (auto& e : fs::directory_iterator(dir / "save"))
    setAside |= e.path().filename().string().rfind("save.db.corrupt-", 0) == 0;
  EXPECT_TRUE(setAside);
  EXPECT_NE(Stderr().find("save.db.corrupt-"), std::string::npos);
  EXPECT_EQ(Show().at("Money"), "long 5000");
}

TEST_F(CommandLine, SaveToolsOnAMissingStore) {
  const GameRun show = Exec("save show " + SaveDir());
  EXPECT_EQ(show.code, 1);
  // Showing must not create the store it failed to find.
  EXPECT_FALSE(fs::exists(dir / "save" / "save.db"));
  ASSERT_EQ(Exec("--headless --seconds 0.5 " + SaveDir()).code, 0);
  // After the reset `save show` has to fail just as it did before the first run.
  EXPECT_EQ(Exec("save reset --yes " + SaveDir()).code, 0);
  EXPECT_EQ(Exec("save show " + SaveDir()).code, 1);
}

TEST_F(CommandLine, BadFlagsGiveUsageAndExitTwo) {
  for (const char* args : {"--no-such-flag", "--seconds", "--network sideways", "--size 12", "sim --seconds 5"}) {
    const GameRun r = Exec(args);
    EXPECT_EQ(r.code, 2) << args;
    EXPECT_NE(Stderr().find("mergelanes"), std::string::npos) << args;
  }
}

TEST_F(CommandLine, AGameTimeThatIsNoNumberOfSecondsGivesUsageAndExitTwo) {
  // The test above expects a bare `sim --seconds 5` to be refused, so the sim cases here carry a
  // report path and leave the time as the only fault.
  const std::string report = " --report " + testsupport::Quoted(dir / "r.json");
  const std::string png = testsupport::Quoted(dir / "shot.png");
  // 1e400 is too large for a double, 1e9 is finite but still refused, and 5x starts with a valid
  // number, so parsing must not stop there and accept it.
  for (const std::string& args :
       std::vector<std::string>{"--headless --seconds nan", "--headless --seconds -1", "--headless --seconds inf",
                                "--headless --seconds -inf", "--headless --seconds 1e400", "--headless --seconds 1e9",
                                "--headless --seconds 5x", "sim --seconds nan" + report, "sim --seconds inf" + report,
                                "sim --seconds -1" + report, "--screenshot " + png + " --at nan",
                                "--screenshot " + png + " --at inf", "--screenshot " + png + " --at -1"}) {
    // Killed after a while, should one run on: an endless run fails here instead of hanging.
    const GameRun r = Exec(args + " " + SaveDir(), "timeout -s KILL 60");
    EXPECT_EQ(r.code, 2) << args;
    EXPECT_NE(Stderr().find("game seconds must be a number"), std::string::npos) << args << ": " << Stderr();
    EXPECT_NE(Stderr().find("Usage"), std::string::npos) << args << ": " << Stderr();
  }
  // Zero is the lowest time accepted, and fractions are allowed.
  EXPECT_EQ(Exec("--headless --seconds 0 " + SaveDir()).code, 0) << Stderr();
  EXPECT_EQ(Exec("--headless --seconds 0.5 " + SaveDir()).code, 0) << Stderr();
}

TEST_F(CommandLine, BadSceneDataNamesFileKeyAndProblem) {
  const fs::path assets = dir / "assets";
  fs::create_directories(assets);
  {
    std::ofstream f(assets / "play.json");
    // The position has two numbers instead of three while the angles are complete, so the message
    // has to point at the position.
    f << R"({"camera": {"position": [0, 42.2], "euler": [50, 0, 0]}})";
  }
  const GameRun r = Exec("--headless --seconds 1 " + SaveDir(), "MERGELANES_ASSETS='" + assets.string() + "'");
  EXPECT_EQ(r.code, 2);
  const std::string err = Stderr();
  EXPECT_NE(err.find("play.json"), std::string::npos) << err;
  EXPECT_NE(err.find("/camera/position"), std::string::npos) << err;
  EXPECT_NE(err.find("[x, y, z]"), std::string::npos) << err;
}
