// The executable end to end: headless runs, the save tools, bad flags and bad scene data.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Outcome {
  int code = -1;
  std::string out;
};

/// Runs the game binary with `args` (shell-quoted by the caller), stdout captured, stderr to a file.
Outcome ExecTo(const fs::path& errFile, const std::string& args, const std::string& env) {
  const std::string cmd = env + " '" ML_MERGELANES_EXE "' " + args + " 2>'" + errFile.string() + "' </dev/null";
  Outcome r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}


class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("ml-cli-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  Outcome Exec(const std::string& args, const std::string& env = "") { return ExecTo(dir / "stderr.txt", args, env); }
  std::string Stderr() const {
    std::ifstream in(dir / "stderr.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string SaveDir() const { return "--save-dir '" + (dir / "save").string() + "'"; }

  /// `save show` as a map from key to "TYPE VALUE".
  std::map<std::string, std::string> Show() {
    const Outcome r = Exec("save show " + SaveDir());
    EXPECT_EQ(r.code, 0) << Stderr();
    std::map<std::string, std::string> keys;
    std::istringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line)) {
      const auto sp = line.find(' ');
      keys[line.substr(0, sp)] = line.substr(sp + 1);
    }
    return keys;
  }
  fs::path dir;
};

}  // namespace

TEST_F(CommandLine, HeadlessRunWritesEveryDefaultKey) {
  const Outcome r = Exec("--headless --seconds 1 " + SaveDir());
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
  EXPECT_EQ(coins.rfind("int[] [5,7,9,", 0), 0u) << coins;
  EXPECT_NE(coins.find(",101,103]"), std::string::npos) << coins;
  const std::string money = keys.at("BuyTowerMoney");
  EXPECT_EQ(money.rfind("long[] [100,11904,42579,", 0), 0u) << money;
  EXPECT_NE(money.find(",535112743929310000]"), std::string::npos) << money;  // 2500 x the level-50 base
  std::string locks = "bool[] [true";
  for (int i = 0; i < 49; ++i) locks += ",false";
  EXPECT_EQ(keys.at("TowerLockState"), locks + "]");
  // Keys come sorted.
  const Outcome again = Exec("save show " + SaveDir());
  EXPECT_EQ(again.out.substr(0, again.out.find(' ')), "BuyTowerCoin");
}

TEST_F(CommandLine, GarbageSaveIsSetAsideAndTheGameStartsFresh) {
  fs::create_directories(dir / "save");
  {
    std::ofstream f(dir / "save" / "save.db", std::ios::binary);
    f << "this is not a database, just some garbage bytes that a crash left behind";
  }
  const Outcome r = Exec("--headless --seconds 1 " + SaveDir());
  ASSERT_EQ(r.code, 0) << Stderr();
  bool setAside = false;
  for (auto& e : fs::directory_iterator(dir / "save"))
    setAside |= e.path().filename().string().rfind("save.db.corrupt-", 0) == 0;
  EXPECT_TRUE(setAside);
  EXPECT_NE(Stderr().find("save.db.corrupt-"), std::string::npos);
  EXPECT_EQ(Show().at("Money"), "long 5000");
}

TEST_F(CommandLine, SaveToolsOnAMissingStore) {
  const Outcome show = Exec("save show " + SaveDir());
  EXPECT_EQ(show.code, 1);
  EXPECT_FALSE(fs::exists(dir / "save" / "save.db"));
  ASSERT_EQ(Exec("--headless --seconds 0.5 " + SaveDir()).code, 0);
  EXPECT_EQ(Exec("save reset --yes " + SaveDir()).code, 0);
  EXPECT_EQ(Exec("save show " + SaveDir()).code, 1);
}

TEST_F(CommandLine, BadFlagsGiveUsageAndExitTwo) {
  for (const char* args : {"--no-such-flag", "--seconds", "--network sideways", "--size 12", "sim --seconds 5"}) {
    const Outcome r = Exec(args);
    EXPECT_EQ(r.code, 2) << args;
    EXPECT_NE(Stderr().find("mergelanes"), std::string::npos) << args;
  }
}

TEST_F(CommandLine, BadSceneDataNamesFileKeyAndProblem) {
  const fs::path assets = dir / "assets";
  fs::create_directories(assets);
  {
    std::ofstream f(assets / "play.json");
    f << R"({"camera": {"position": [0, 42.2], "euler": [50, 0, 0]}})";
  }
  const Outcome r = Exec("--headless --seconds 1 " + SaveDir(), "MERGELANES_ASSETS='" + assets.string() + "'");
  EXPECT_EQ(r.code, 2);
  const std::string err = Stderr();
  EXPECT_NE(err.find("play.json"), std::string::npos) << err;
  EXPECT_NE(err.find("/camera/position"), std::string::npos) << err;
  EXPECT_NE(err.find("[x, y, z]"), std::string::npos) << err;
}
