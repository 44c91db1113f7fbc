// The simulated rating service's limits across starts (one service per start, on one state file), and
// its answer to a damaged or unwritable state file.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/sim/SimRatingService.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

constexpr int64_t kDay = 24 * 60 * 60;

class SimRatingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file = (dir / "rating.json").string();
    Debug::SetEchoToStderr(false);
    Debug::SetCapture(&log);
  }
  void TearDown() override {
    Debug::SetCapture(nullptr);
    Debug::SetEchoToStderr(true);
  }
  /// One start at `day`: whether the service allowed a request, after showing its prompt if it did.
  bool Start(int64_t day, RatingService::Choice answer = RatingService::Choice::Later) {
    SimRatingService s(file, [day] { return 1'700'000'000 + day * kDay; });
    if (!s.MayRequest()) return false;
    s.ShowPrompt();
    EXPECT_TRUE(s.promptShowing());
    EXPECT_FALSE(s.MayRequest()) << "one request per start";
    s.Answer(answer);
    EXPECT_FALSE(s.promptShowing());
    return true;
  }
  void Write(const std::string& text) { std::ofstream(file, std::ios::trunc) << text; }
  testsupport::TempDir dir{"ml-rating"};
  std::string file;
  std::vector<std::string> log;
};

TEST_F(SimRatingTest, NeverInTheFirstThreeStartsThenAtMostOncePerThirtyDays) {
  struct Step {
    int64_t day;
    bool allowed;
  };
  const Step steps[] = {{0, false},  {0, false}, {1, false},  {2, true},   {3, false},
                        {31, false}, {32, true}, {32, false}, {61, false}, {62, true}};
  int n = 0;
  for (const Step& s : steps) EXPECT_EQ(Start(s.day), s.allowed) << "start " << ++n << " on day " << s.day;
}

TEST_F(SimRatingTest, OnceRatedItNeverAsksAgain) {
  for (int i = 0; i < 3; ++i) ASSERT_FALSE(Start(0));
  ASSERT_TRUE(Start(0, RatingService::Choice::Rate));
  EXPECT_FALSE(Start(400));
}

TEST_F(SimRatingTest, ShowPromptShowsNothingWhenNotAllowed) {
  SimRatingService s(file, [] { return int64_t{0}; });
  s.ShowPrompt();
  EXPECT_FALSE(s.promptShowing());
}

TEST_F(SimRatingTest, AClockSetBackBeforeTheLastRequestIsTooSoon) {
  Write(R"({"starts": 9, "lastRequest": 1800000000, "rated": false})");
  EXPECT_FALSE(Start(0));  // day 0 is years before the stored request
}

TEST_F(SimRatingTest, ADamagedStateMeansNotAllowedAndCountsStartsAfresh) {
  const std::vector<std::string> damaged = {
      "",
      "{not json",
      "[1, 2, 3]",
      R"({"starts": "many", "lastRequest": null, "rated": false})",
      R"({"starts": -4, "lastRequest": null, "rated": false})",
      R"({"starts": 12, "lastRequest": -9223372036854775807, "rated": false})",
      R"({"starts": 12, "lastRequest": "yesterday", "rated": false})",
      R"({"starts": 12, "lastRequest": null, "rated": 1})",
      R"({"starts": 12, "lastRequest": null})",
      R"({"starts": 1e300, "lastRequest": null, "rated": false})",
  };
  for (const std::string& text : damaged) {
    Write(text);
    log.clear();
    EXPECT_FALSE(Start(0)) << text;
    EXPECT_EQ(log.size(), 1u) << text;
    // Counted afresh: this start was the first, so two more go by before a request may be made.
    EXPECT_FALSE(Start(0)) << text;
    EXPECT_FALSE(Start(0)) << text;
    EXPECT_TRUE(Start(0)) << text;
  }
}

TEST_F(SimRatingTest, SomethingOtherThanASmallFileIsDamagedStateAndNeverBlocks) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
  };
  const Case cases[] = {
      {"a FIFO", [](const std::string& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }},
      {"a symlink to an endless device", [](const std::string& f) { fs::create_symlink("/dev/zero", f); }},
      {"a sparse gigabyte",
       [](const std::string& f) {
         std::ofstream(f) << R"({"starts": 12, "lastRequest": null, "rated": false})";
         fs::resize_file(f, 1ull << 30);
       }},
  };
  for (const Case& c : cases) {
    std::error_code ec;
    fs::remove(file, ec);
    c.make(file);
    log.clear();
    // A read that blocked would hang here; a writer opened after the deadline lets it finish, to fail.
    auto start = std::async(std::launch::async, [this] { return Start(0); });
    if (start.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      ADD_FAILURE() << c.what << ": opening the service blocked";
      const int fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    }
    EXPECT_FALSE(start.get()) << c.what;
    EXPECT_EQ(log.size(), 1u) << c.what;
    // The start was counted afresh in a state file of its own.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << c.what;
    EXPECT_LT(fs::file_size(file), 4096u) << c.what;
    EXPECT_FALSE(Start(0)) << c.what;
    EXPECT_FALSE(Start(0)) << c.what;
    EXPECT_TRUE(Start(0)) << c.what;
  }
}

TEST_F(SimRatingTest, AnUnwritableStateIsLoggedOnceAndTheLimitsStillHold) {
  fs::create_directories(file);  // a folder in the file's place: it can be neither read nor replaced
  SimRatingService s(file, [] { return int64_t{0}; });
  EXPECT_FALSE(s.MayRequest());
  s.ShowPrompt();
  EXPECT_FALSE(s.promptShowing());
  EXPECT_GE(log.size(), 1u);
  EXPECT_LE(log.size(), 2u) << "the damaged read and the failed write, once each";
}

}  // namespace
