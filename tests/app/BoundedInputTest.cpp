// Hostile input to the executable: scripts that never end, lines and waits without bound, folders,
// touches off the screen, and scene numbers that do not fit the type they are used as.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/sqlite/SqliteSaveStore.h"
#include "scene/SceneData.h"
#include "support/RunGame.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

class BoundedInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto store = SqliteSaveStore::Open((dir / "save").string());
    store->SaveBool("Guide", true);
  }
  int Exec(const std::string& args, const std::string& env = "") {
    return testsupport::RunGame(args + " --save-dir " + testsupport::Quoted(dir / "save"), dir / "stderr.txt", env)
        .code;
  }
  std::string Err() const { return testsupport::ReadFile(dir / "stderr.txt"); }
  testsupport::TempDir tmp{"ml-bounded"};
  const fs::path& dir = tmp.path();
};

}  // namespace

TEST_F(BoundedInputTest, ScriptsThatCannotBeRunAreRefusedWithTheirLine) {
  struct Case {
    const char* what;
    std::string script;  // text of the file, or a path when it starts with '@'
    std::string expect;  // in the error
  };
  const Case cases[] = {
      {"a folder", "@" + dir.string(), "folder"},
      {"an endless device", "@/dev/zero", "not a file"},
      {"an endless random device", "@/dev/urandom", "not a file"},
      {"a FIFO nobody writes to", "@" + (dir / "fifo").string(), "not a file"},
      {"waits beyond a week in all",
       [] {
         std::string s = "dump\n";
         for (int i = 0; i < 8; ++i) s += "wait 86400\n";
         return s;
       }(),
       ":9: the script's waits add up to more than a week"},
      {"a file beyond the size bound", "wait 1\n" + std::string(5u << 20, '#'), "longer than 4 MiB"},
      {"a huge line", "wait 1\n" + std::string(100000, 'x') + "\n", ":2: line longer than"},
      {"a wait beyond a day", "wait 1\nwait 1e12\n", ":2: wait wants"},
      {"a long wait", "wait 99999999\n", ":1: wait wants"},
      {"just over a day", "wait 86400.5\n", ":1: wait wants"},
      {"a point far off the screen", "tap screen:1e30,1e30\n", ":1: cannot reach screen:1e30,1e30"},
      {"a point just off the screen", "dump\ntap screen:-1,100\n", ":2: cannot reach"},
      {"a point on the right edge", "tap screen:1080,100\n", ":1: cannot reach"},
  };
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  for (const Case& c : cases) {
    std::string path = c.script.substr(1);
    if (c.script[0] != '@') {
      path = (dir / "s.txt").string();
      std::ofstream(path, std::ios::binary) << c.script;
    }
    // A case that blocks (a FIFO opened) or runs on (a week of waits played out) is killed after a
    // deadline no refusal comes near, even on a slow sanitiser build: that fails here, by its exit
    // code, instead of hanging the suite.
    EXPECT_EQ(Exec("--headless --network online --script '" + path + "'", "timeout -s KILL 300"), 2) << c.what;
    EXPECT_NE(Err().find(c.expect), std::string::npos) << c.what << ": " << Err();
  }
}

// The files the game keeps beside its store, each replaced by a FIFO nobody opens: none may block.
TEST_F(BoundedInputTest, FifosInThePlaceOfTheSaveFoldersFilesNeverBlock) {
  for (const char* name : {"log.txt", "analytics.jsonl", "rating.json"}) {
    const fs::path f = dir / "save" / name;
    std::error_code ec;
    fs::remove(f, ec);
    ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0) << name;
    const auto t0 = std::chrono::steady_clock::now();
    // Offline: the no-network analytics event is sent within the first minute of play.
    EXPECT_EQ(Exec("--headless --network offline --seconds 70", "timeout -s KILL 60"), 0) << name << ": " << Err();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(30)) << name;
    fs::remove(f, ec);
  }
}

TEST_F(BoundedInputTest, AScriptWithinTheBoundsRuns) {
  std::ofstream(dir / "s.txt") << "wait 1\ntap screen:0,0\ntap screen:1079,1919\n"
                               << std::string(4000, '#') << "\nquit\n";
  // The corners of the screen given by --size are on it.
  EXPECT_EQ(Exec("--headless --size 1080x1920 --network online --script '" + (dir / "s.txt").string() + "'"), 0)
      << Err();
}

// The largest float is about 3.4028e38, so 3.4e38 passes and 1e39 does not. Narrowed to 32 bits,
// 4294967295 would turn into -1 without notice, so it must be refused. The accepted integers are
// the lowest 32-bit and the highest 64-bit signed values.
TEST(SceneNumbers, EveryNumberIsCheckedInTheTypeItIsUsedAs) {
  struct Case {
    const char* json;
    int kind;  // 0 Float, 1 Int, 2 Long
    bool ok;
  } cases[] = {
      {R"({"s": {"v": 1e39}})", 0, false},
      {R"({"s": {"v": -1e39}})", 0, false},
      {R"({"s": {"v": 3.4e38}})", 0, true},
      {R"({"s": {"v": 18446744073709551615}})", 1, false},
      {R"({"s": {"v": 4294967295}})", 1, false},
      {R"({"s": {"v": -2147483648}})", 1, true},
      {R"({"s": {"v": 18446744073709551615}})", 2, false},
      {R"({"s": {"v": 9223372036854775807}})", 2, true},
  };
  for (const Case& c : cases) {
    // Parsed outside the try block, so the expected error can only come from reading the value,
    // not from loading the text.
    const SceneData d = SceneData::FromText(c.json, "t.json");
    auto read = [&] {
      if (c.kind == 0) d["s"].Float("v");
      if (c.kind == 1) d["s"].Int("v");
      if (c.kind == 2) d["s"].Long("v");
    };
    if (c.ok) {
      EXPECT_NO_THROW(read()) << c.json;
    } else {
      try {
        read();
        // Reached only when the read did not throw. An exception of another type is not caught
        // here and fails the test too.
        ADD_FAILURE() << c.json << " was accepted";
      } catch (const SceneDataError& e) {
        // The path lists the keys from the root, so v inside s is "/s/v".
        EXPECT_EQ(e.path, "/s/v") << c.json;
      }
    }
  }
}

// Headless runs never show the loading scene, yet its values are checked there too.
TEST_F(BoundedInputTest, HeadlessRunsCheckTheLoadingSceneSection) {
  const fs::path assets = dir / "assets";
  // A full copy, so the one value changed below is the only difference from the real assets.
  fs::copy(ML_SOURCE_ASSETS, assets, fs::copy_options::recursive);
  nlohmann::json ui;
  // This temporary stream closes at once, so the same file can be opened for writing below.
  std::ifstream(assets / "ui.json") >> ui;
  // Valid JSON, but beyond the range of a float.
  ui["shell"]["loading"]["spinnerStepTime"] = 1e39;
  std::ofstream(assets / "ui.json") << ui.dump(1);
  EXPECT_EQ(Exec("--headless --seconds 1", "MERGELANES_ASSETS='" + assets.string() + "'"), 2);
  EXPECT_NE(Err().find("ui.json"), std::string::npos) << Err();
  EXPECT_NE(Err().find("/shell/loading/spinnerStepTime"), std::string::npos) << Err();
}

TEST(SceneNumbers, PositionsLieInTheFieldAndSizesArePositive) {
  // "near" shows that negative and fractional coordinates are accepted. "flat" has a height of 0,
  // so a size must be greater than zero in each direction. "ui" is refused even as a size,
  // although neither number is negative and one is huge.
  const SceneData d = SceneData::FromText(R"({"s": {"far": [0, 0, 1e30], "near": [-7.5, 0, 61.5],
      "flat": [1, 0, 1], "box": [1, 2, 3], "ui": [0, 1e6], "canvas": [300, 130]}})");
  EXPECT_THROW(d["s"].Position("far"), SceneDataError);
  EXPECT_EQ(d["s"].Position("near"), Vector3(-7.5f, 0.0f, 61.5f));
  EXPECT_THROW(d["s"].Size("flat"), SceneDataError);
  EXPECT_EQ(d["s"].Size("box"), Vector3(1.0f, 2.0f, 3.0f));
  EXPECT_THROW(d["s"].UIPos("ui"), SceneDataError);
  EXPECT_THROW(d["s"].UISize("ui"), SceneDataError);
  EXPECT_EQ(d["s"].UISize("canvas"), Vector2(300.0f, 130.0f));
}
