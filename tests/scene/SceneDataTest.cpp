// Scene files that are not sound JSON, or too big, deep or long to be the game's: each is refused with
// the file, the JSON path the parser had reached and the problem, and never crashes or exhausts memory.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scene/SceneData.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Input is tested where it is parsed, where it is read and where it is loaded from disk. FromText
// receives strings, some of them built by Nested and LongList to lie on or just past a bound. The
// typed getters of SceneNode check ranges only when a value is asked for, so a text can parse and
// still throw later. Load works on a private copy of the assets in which notice.json is replaced.
std::string Nested(int depth) {
  return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
}

// Builds a list of n zeros with a comma before every entry but the first; n = 0 gives an empty
// list.
std::string LongList(size_t n) {
  std::string s = "[";
  for (size_t i = 0; i < n; ++i) s += i ? ",0" : "0";
  return s + "]";
}

struct BadText {
  const char* what;
  std::string text;
  const char* path;     // the error's JSON path
  const char* problem;  // in the error's problem
};

}  // namespace

TEST(SceneDataParse, BadTextNamesTheFileThePathAndTheProblem) {
  // Nested(64) inside the top object makes 65 levels, one more than allowed; the accepted text
  // further down uses Nested(63), which makes 64.
  const BadText cases[] = {
      {"a number beyond double range", R"({"camera": {"fov": 60, "_x": 1e400}})", "/camera/_x", "number overflow"},
      {"a negative one", R"({"a": {"b": [1, 2, -1e400]}})", "/a/b/2", "number overflow"},
      {"an integer beyond 64 bits (read as a double, fine) then a huge exponent",
       R"({"a": [18446744073709551616, 2e308]})", "/a/1", "number overflow"},
      {"deep nesting", R"({"audio": {"clips": )" + Nested(100000) + "}}", "/audio/clips/0/0/0", "nested more than"},
      {"nesting just past the bound", R"({"a": )" + Nested(64) + "}", "/a/0", "nested more than 64"},
      {"a very long list", R"({"fx": {"confettiColors": )" + LongList(20000) + "}}", "/fx/confettiColors/10000",
       "longer than 10000"},
      {"a list of lists past the bound",
       R"({"l": )" + std::string("[") +
           [] {
             // The 10001 empty lists have indices 0 to 10000, so the first one past the bound is
             // /l/10000. Using lists as entries shows that containers count towards the length
             // just as numbers do.
             std::string s;
             for (int i = 0; i < 10001; ++i) s += i ? ",[]" : "[]";
             return s;
           }() +
           "]}",
       "/l/10000", "longer than"},
      {"a syntax error", R"({"a": {"b": 1,}})", "/a/b", "not valid JSON"},
      {"truncated", R"({"a": {"b": [1, 2)", "/a/b/2", "not valid JSON"},
      {"invalid UTF-8 in a string", "{\"a\": {\"t\": \"ab\xff\xfe\"}}", "/a/t", "UTF-8"},
      {"a lone continuation byte", "{\"a\": \"\x80\"}", "/a", "UTF-8"},
      {"not an object", "[1, 2]", "", "top level must be an object"},
  };
  for (const BadText& c : cases) {
    try {
      SceneData::FromText(c.text, "hud.json");
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const SceneDataError& e) {
      EXPECT_EQ(e.file, "hud.json") << c.what;
      // Only the start of the path is compared, because the row with 100000 nested lists spells
      // out just the first few levels.
      EXPECT_EQ(e.path.substr(0, std::string(c.path).size()), c.path) << c.what << ": " << e.what();
      EXPECT_NE(e.problem.find(c.problem), std::string::npos) << c.what << ": " << e.what();
      // The library's own prefix tells the reader nothing.
      EXPECT_EQ(e.problem.find("[json.exception"), std::string::npos) << e.what();
    }
  }
}

TEST(SceneDataParse, WhatTheGameWritesStaysAccepted) {
  // Within every bound: depth 63 below the top object, a list of exactly 10,000, the largest double.
  const SceneData d = SceneData::FromText(R"({"a": )" + Nested(63) + R"(, "b": )" + LongList(10000) +
                                          R"(, "c": {"v": 1.7976931348623157e308, "t": "caf\u00e9 ☃"}})");
  EXPECT_EQ(d["b"].size(), 10000u);
  // In the raw string the escape for é reaches the parser undecoded, while the snowman is already
  // UTF-8. Both must come out as UTF-8 bytes.
  EXPECT_EQ(d["c"].Str("t"), "caf\xc3\xa9 \xe2\x98\x83");
  EXPECT_THROW(d["c"].Float("v"), SceneDataError);  // a double, but no float
}

TEST(SceneDataParse, CoordinatesAndSizesHaveSaneRanges) {
  // 9.3e18 is a valid float but lies just above the 64-bit integer limit of about 9.22e18, so the
  // getters must refuse it by range and not as an overflow.
  const SceneData d = SceneData::FromText(R"({"s": {"pos": [9.3e18, 0], "size": [100, 9.3e18], "v3": [0, 9.3e18, 0],
      "ok2": [-4096, 4096], "ok3": [360, -90, 0]}})");
  const SceneNode s = d["s"];
  EXPECT_THROW(s.Vec2("pos"), SceneDataError);
  EXPECT_THROW(s.UIPos("pos"), SceneDataError);
  EXPECT_THROW(s.Vec2("size"), SceneDataError);
  EXPECT_THROW(s.UISize("size"), SceneDataError);
  EXPECT_THROW(s.Vec3("v3"), SceneDataError);
  EXPECT_THROW(s.Floats("pos"), SceneDataError);
  EXPECT_EQ(s.Floats("ok3"), (std::vector<float>{360.0f, -90.0f, 0.0f}));
  EXPECT_EQ(s.Vec2("ok2"), Vector2(-4096.0f, 4096.0f));
  EXPECT_EQ(s.Vec3("ok3"), Vector3(360.0f, -90.0f, 0.0f));
  // EXPECT_THROW checks only the type, so the call is repeated to see that the path goes down to
  // the bad element, index 0.
  try {
    s.Vec2("pos");
  } catch (const SceneDataError& e) {
    EXPECT_EQ(e.path, "/s/pos/0");
  }
}

class SceneFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(ML_SOURCE_ASSETS, assets, fs::copy_options::recursive);
    // The untouched copy has to load first; otherwise an error seen later might not come from the
    // change a test makes.
    ASSERT_NO_THROW(SceneData::Load(assets.string()));
  }
  /// The error of loading the copy, or "" when it loads.
  std::string LoadError() {
    try {
      SceneData::Load(assets.string());
    } catch (const SceneDataError& e) {
      EXPECT_FALSE(e.file.empty());
      return e.what();
    }
    return "";
  }
  // Must stay declared before assets, whose initializer uses it.
  testsupport::TempDir tmp{"ml-scenefiles"};
  const fs::path assets = tmp / "assets";
};

TEST_F(SceneFiles, AnOversizedFileIsRefusedUnread) {
  {
    // The inner block closes the stream, so the whole file is on disk before it is loaded.
    std::ofstream out(assets / "notice.json", std::ios::binary | std::ios::trunc);
    // The padding is 1048576 + 10 spaces inside a string, so the text is still sound JSON and its
    // size is what gets it refused.
    out << R"({"saveNotice": {"_pad": ")" << std::string((1u << 20) + 10, ' ') << "\"}}";
  }
  const std::string err = LoadError();
  EXPECT_NE(err.find("notice.json"), std::string::npos) << err;
  EXPECT_NE(err.find("larger than"), std::string::npos) << err;
}

TEST_F(SceneFiles, AFileThatIsNotARegularFileIsRefusedWithoutBlocking) {
  fs::remove(assets / "notice.json");
  // Opening a FIFO for reading normally waits for a writer, and none ever comes here. The file
  // type has to be checked before the open, or this test hangs instead of failing.
  ASSERT_EQ(::mkfifo((assets / "notice.json").c_str(), 0644), 0);
  std::string err = LoadError();
  EXPECT_NE(err.find("notice.json"), std::string::npos) << err;
  EXPECT_NE(err.find("not a file"), std::string::npos) << err;

  fs::remove(assets / "notice.json");
  // The device behind the link never reaches an end of file, so reading it to the end would not
  // stop.
  fs::create_symlink("/dev/zero", assets / "notice.json");
  err = LoadError();
  EXPECT_NE(err.find("not a file"), std::string::npos) << err;
}
