// Analytics into a JSON-lines file: one line per event with its parameters in order, and a write that
// fails logged once without stopping anything.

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

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "platform/sim/JsonlAnalytics.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

namespace fs = std::filesystem;

namespace {

// GoogleTest builds a new fixture object for each test, so each one gets its own TempDir.
class JsonlAnalyticsTest : public ::testing::Test {
 protected:
  std::vector<std::string> Lines(const fs::path& p) {
    // Opens the file afresh on each call; a file that can't be opened gives an empty list, which
    // the size assertion then reports.
    std::ifstream in(p);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  testsupport::TempDir dir{"ml-analytics"};
};

TEST_F(JsonlAnalyticsTest, AppendsOneLinePerEventWithParametersInOrder) {
  const fs::path file = dir / "analytics.jsonl";
  { std::ofstream(file) << "{\"event\":\"Earlier\",\"params\":{},\"utc\":\"x\"}\n"; }
  JsonlAnalytics a(file.string());
  a.Send("CloseNetwork", {{"time", 60.5}, {"CloseNetwork", std::string("NoNetwork")}});
  a.Send("Mixed", {{"count", int64_t{3}}, {"ok", true}, {"text", std::string("quote \" and \\ slash")}});
  // Read while the JsonlAnalytics object is still alive, so the lines must have reached the file
  // without help from its destructor.
  const std::vector<std::string> lines = Lines(file);
  ASSERT_EQ(lines.size(), 3u) << "events are appended to what the file held";
  // ordered_json keeps the keys as they stand in the file. The plain json type sorts them and
  // would put CloseNetwork before time, hiding the order this test is about.
  const auto first = nlohmann::ordered_json::parse(lines[1]);
  EXPECT_EQ(first["event"], "CloseNetwork");
  std::vector<std::string> keys;
  for (auto it = first["params"].begin(); it != first["params"].end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"time", "CloseNetwork"})) << "in the order sent, not sorted";
  EXPECT_DOUBLE_EQ(first["params"]["time"].get<double>(), 60.5);
  EXPECT_EQ(first["params"]["CloseNetwork"], "NoNetwork");
  const std::string utc = first["utc"].get<std::string>();
  // Twenty characters with a closing Z fit the form YYYY-MM-DDThh:mm:ssZ. Only the length and the
  // last letter are checked, since the time itself differs on each run.
  EXPECT_EQ(utc.size(), 20u) << utc;
  EXPECT_EQ(utc.back(), 'Z') << utc;
  const auto second = nlohmann::json::parse(lines[2]);
  EXPECT_EQ(second["params"]["count"], 3);
  EXPECT_EQ(second["params"]["ok"], true);
  EXPECT_EQ(second["params"]["text"], "quote \" and \\ slash");
}

TEST_F(JsonlAnalyticsTest, AFailedWriteIsLoggedOnceAndNothingStops) {
  // A folder where the file should be: every open fails.
  const fs::path file = dir / "analytics.jsonl";
  fs::create_directories(file);
  // Capturing starts before the object is built, so a message from its constructor would be
  // counted as well as one from Send.
  testsupport::LogCapture capture;
  const std::vector<std::string>& log = capture.lines;
  JsonlAnalytics a(file.string());
  for (int i = 0; i < 3; ++i) a.Send("CloseNetwork", {{"time", 1.0 * i}});
  capture.Stop();
  int mentions = 0;
  // Each captured line that names the path adds one, so three failing sends must produce a single
  // mention.
  for (const std::string& l : log) mentions += l.find(file.string()) != std::string::npos;
  EXPECT_EQ(mentions, 1);
}

TEST_F(JsonlAnalyticsTest, OnlyARegularFileIsWrittenAndNothingBlocks) {
  const fs::path file = dir / "analytics.jsonl";
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); }},
      {"a symlink to a device", [&] { fs::create_symlink("/dev/null", file); }},
  };
  for (const Case& c : cases) {
    std::error_code ec;
    // Clears what the previous case left. On a symlink this removes the link and not its target,
    // and the error code form doesn't throw when there is nothing to remove.
    fs::remove(file, ec);
    c.make();
    testsupport::LogCapture capture;
    const std::vector<std::string>& log = capture.lines;
    JsonlAnalytics a(file.string());
    // Opening a FIFO for writing waits until somebody opens it for reading. Sending on a second
    // thread lets the test report such a wait instead of hanging in it.
    auto send = std::async(std::launch::async, [&a] {
      for (int i = 0; i < 3; ++i) a.Send("CloseNetwork", {{"time", 1.0 * i}});
    });
    if (send.wait_for(testsupport::kGenerousDeadline) != std::future_status::ready) {
      ADD_FAILURE() << c.what << ": sending blocked";
      // A non-blocking open for reading returns at once even without a writer. The descriptor
      // stays open until send.wait() returns, so the writer has a reader for as long as it runs.
      const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK);  // lets a blocked writer's open finish
      send.wait();
      if (fd >= 0) ::close(fd);
    }
    capture.Stop();
    // Three sends, one message: the refusal is logged once for the object and not for each event.
    ASSERT_EQ(log.size(), 1u) << c.what;
    EXPECT_NE(log[0].find("not a regular file"), std::string::npos) << log[0];
    // is_regular_file follows symlinks, so this would also notice the link having been replaced by
    // an ordinary file.
    EXPECT_FALSE(fs::is_regular_file(file)) << c.what << ": left as it was";
  }
}

}  // namespace
