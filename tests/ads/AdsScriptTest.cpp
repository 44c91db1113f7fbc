// The adverts, the no-network report and the rating prompt as the executable runs them headless: the
// --ads modes in dumps, the banner's timing, analytics.jsonl under --network offline, and the rating
// rules across several starts in one save folder.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/ADSManager.h"
#include "platform/sqlite/SqliteSaveStore.h"
#include "support/RunGame.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Runs the built game as a separate process and judges it by what it leaves behind: exit code,
// dumps, error output and the files in its save folder. Each test has its own temporary directory,
// prepared with a finished tutorial, and the runs within one test share the save folder, so a
// second run is a later start of the same game. Most tests play a short script whose dumps are
// parsed as JSON; the last two start the sim command through the shell and read its report file
// instead.
class AdsScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "save");
    // Past the first-run tutorial, so the board takes touches from the start.
    SqliteSaveStore::Open((dir / "save").string())->SaveBool("Guide", true);
  }

  // The dumps keep the order in which the script asked for them, so dumps[0] belongs to its first
  // dump command.
  struct Result {
    int rc = -1;
    std::vector<nlohmann::json> dumps;
    std::string err;
  };
  Result Script(const std::string& text, const std::string& flags) {
    const testsupport::GameRun run =
        testsupport::RunScript(text, "--headless " + flags + " --save-dir " + (dir / "save").string(), dir.path());
    return {run.code, testsupport::DumpLines(run.out), run.err};
  }
  static std::string Read(const fs::path& p) { return testsupport::ReadFile(p); }

  testsupport::TempDir dir{"ml-ads"};
};

TEST_F(AdsScriptTest, TheAdsFlagDecidesWhenAdvertsAreReady) {
  struct Case {
    const char* flag;
    bool readyAt1s, readyAt15s, readyAt40s;
  };
  for (const Case& c :
       {Case{"always", true, true, true}, Case{"never", false, false, false}, Case{"sim", false, true, true}}) {
    // The waits add up, so the dumps are taken at 1, 15 and 40 seconds.
    const Result r =
        Script("wait 1\ndump\nwait 14\ndump\nwait 25\ndump\n", std::string("--network online --ads ") + c.flag);
    ASSERT_EQ(r.rc, 0) << r.err;
    // An ASSERT, because the lines below index the dumps and must not run when one is absent.
    ASSERT_EQ(r.dumps.size(), 3u);
    EXPECT_EQ(r.dumps[0]["ads"]["ready"], c.readyAt1s) << c.flag;
    EXPECT_EQ(r.dumps[1]["ads"]["ready"], c.readyAt15s) << c.flag;
    EXPECT_EQ(r.dumps[2]["ads"]["ready"], c.readyAt40s) << c.flag;
    // Being ready does not open an advert: none shows until something asks for it.
    EXPECT_TRUE(r.dumps[2]["ads"]["showing"].is_null()) << c.flag;
    EXPECT_EQ(r.dumps[0]["rating"], false);
  }
}

TEST_F(AdsScriptTest, TheBannerComesTenSecondsInAndNeverWithoutAdverts) {
  for (const char* flag : {"sim", "never"}) {
    // The dumps fall at 9.9 and 10.1 s, on either side of the ten-second mark.
    const Result r = Script("wait 9.9\ndump\nwait 0.2\ndump\n", std::string("--network online --ads ") + flag);
    ASSERT_EQ(r.rc, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 2u);
    EXPECT_EQ(r.dumps[0]["ads"]["banner"], false) << flag;
    // One side is made a std::string so that the text is compared; two const char pointers would
    // compare addresses.
    EXPECT_EQ(r.dumps[1]["ads"]["banner"], flag == std::string("sim")) << flag;
  }
}

TEST_F(AdsScriptTest, TheCardsCloseButtonIsAScriptErrorWhileNoAdvertShows) {
  const Result r = Script("wait 1\ntap ui:ad/close\n", "--network online --ads always");
  EXPECT_EQ(r.rc, 2);
  EXPECT_NE(r.err.find(":2: ui:ad/close is not shown"), std::string::npos) << r.err;
}

TEST_F(AdsScriptTest, OfflineRunsReportAtOneTwoAndFiveMinutesAndThenNoMore) {
  // Checks at 60, 180, 300 and 420 s: the last finds the three reports sent.
  const Result r = Script("wait 30\ndump\nwait 400\nquit\n", "--network offline --ads sim");
  ASSERT_EQ(r.rc, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 1u);
  EXPECT_EQ(r.dumps[0]["ads"]["ready"], false) << "nothing is ready offline";
  std::ifstream in(dir / "save" / "analytics.jsonl");
  // The ordered type keeps the keys as they stand in the file. Plain nlohmann json sorts them, so
  // the check below on which parameter comes first would hold whatever the order written.
  std::vector<nlohmann::ordered_json> events;
  for (std::string line; std::getline(in, line);) events.push_back(nlohmann::ordered_json::parse(line));
  ASSERT_EQ(events.size(), 3u);
  const double expected[] = {60.0, 180.0, 300.0};
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i]["event"], "CloseNetwork");
    const auto& params = events[i]["params"];
    ASSERT_EQ(params.size(), 2u);
    EXPECT_EQ(params.begin().key(), "CloseNetwork");
    EXPECT_EQ(params["CloseNetwork"], "NoNetwork");
    EXPECT_NEAR(params["time"].get<double>(), expected[i], 0.1);
    EXPECT_TRUE(events[i]["utc"].is_string());
  }
}

TEST_F(AdsScriptTest, OnlineRunsReportNothing) {
  // Long enough to pass the checks at 60, 180 and 300 s, each of which would have reported
  // offline.
  const Result r = Script("wait 310\n", "--network online");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(Read(dir / "save" / "analytics.jsonl"), "");
}

TEST_F(AdsScriptTest, TheRatingPromptComesInTheFourthStartAndThenNotForThirtyDays) {
  // The dumps fall at 59 and 61 s, around the minute at which the prompt may appear.
  const std::string script = "wait 59\ndump\nwait 2\ndump\n";
  std::vector<bool> shown;
  // Every pass is a new process on the same folder, so the count of starts grows from one to the
  // next. The fifth start gets no prompt because the fourth has only just asked.
  for (int start = 1; start <= 5; ++start) {
    const Result r = Script(script, "--network online");
    ASSERT_EQ(r.rc, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 2u);
    EXPECT_EQ(r.dumps[0]["rating"], false) << "start " << start << ": not before a minute of play";
    shown.push_back(r.dumps[1]["rating"].get<bool>());
  }
  EXPECT_EQ(shown, (std::vector<bool>{false, false, false, true, false}));
  // The last request 31 days ago: allowed again, and the prompt's answers are script targets.
  const auto now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // game starts. The date written is 31 * 86400 = 2678400 seconds back, one day beyond the thirty.
  std::ofstream(dir / "save" / "rating.json", std::ios::trunc)
      << nlohmann::json{{"starts", 5}, {"lastRequest", now.count() - 31LL * 24 * 3600}, {"rated", false}}.dump();
  // The tap comes after the dump at 61 s, so the second dump shows the prompt open and the third
  // shows it answered.
  const Result later = Script(script + "tap ui:rating/later\ndump\n", "--network online");
  ASSERT_EQ(later.rc, 0) << later.err;
  ASSERT_EQ(later.dumps.size(), 3u);
  EXPECT_EQ(later.dumps[1]["rating"], true);
  EXPECT_EQ(later.dumps[1]["openUI"], true) << "the prompt is modal";
  EXPECT_EQ(later.dumps[2]["rating"], false);
  EXPECT_EQ(later.dumps[2]["openUI"], false);
}

TEST_F(AdsScriptTest, ADamagedRatingStateAllowsNothingAndIsLoggedOnce) {
  // The text breaks off inside null, so it does not parse. Its 40 starts are more than the prompt
  // needs, which makes a missing prompt the sign that the number was not used.
  std::ofstream(dir / "save" / "rating.json") << "{\"starts\": 40, \"lastRequest\": nul";
  const Result r = Script("wait 61\ndump\n", "--network online");
  ASSERT_EQ(r.rc, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 1u);
  EXPECT_EQ(r.dumps[0]["rating"], false);
  const std::string log = Read(dir / "save" / "log.txt");
  EXPECT_NE(log.find("rating.json is damaged"), std::string::npos) << log;
  // The one start counted is this run itself.
  EXPECT_EQ(nlohmann::json::parse(Read(dir / "save" / "rating.json"))["starts"], 1) << "counted afresh";
}

TEST_F(AdsScriptTest, TheSimReportCountsAdverts) {
  const std::string cmd = std::string(ML_MERGELANES_EXE) + " sim --seconds 20 --seed 2 --report " +
                          (dir / "r.json").string() + " --save-dir " + (dir / "save").string() + " 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const nlohmann::json r = nlohmann::json::parse(Read(dir / "r.json"));
  // The counts must be present as integers even when a short run shows no advert at all.
  for (const char* k : {"ads_shown", "ads_completed", "ads_skipped"}) EXPECT_TRUE(r[k].is_number_integer()) << k;
  ASSERT_TRUE(r["rewards"].is_object());
  // One count for every reward type, by its name.
  EXPECT_EQ(r["rewards"].size(), static_cast<size_t>(ADSManager::kRewardTypeCount));
  // The loop casts every number below kRewardTypeCount to the enum, so the enum's values have to
  // run from zero without gaps.
  for (int t = 0; t < ADSManager::kRewardTypeCount; ++t) {
    const char* name = ADSManager::RewardTypeName(static_cast<ADSManager::rewardType>(t));
    EXPECT_TRUE(r["rewards"].contains(name)) << name;
  }
  EXPECT_TRUE(r["rewards"].contains("DowngradeEnemy"));
}

TEST_F(AdsScriptTest, TheBotWatchesAdvertsForBoxesAndALevelDownWhenEnemiesBreakThrough) {
  // Enemies five levels up break through a young board, so a sensible player asks for a level-down.
  SqliteSaveStore::Open((dir / "save").string())->SaveInt("EnemyLevel", 5);
  const std::string cmd = std::string(ML_MERGELANES_EXE) + " sim --seconds 600 --seed 4 --ads always --report " +
                          (dir / "r.json").string() + " --save-dir " + (dir / "save").string() + " 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const nlohmann::json r = nlohmann::json::parse(Read(dir / "r.json"));
  // The whole report is printed on failure, since the cause lies in how the simulated game went.
  EXPECT_GE(r["rewards"]["DowngradeEnemy"].get<int>(), 1) << r.dump();
  EXPECT_GE(r["rewards"]["GetRandomBox"].get<int>(), 1) << r.dump();
  EXPECT_EQ(r["ads_skipped"], 0) << "the bot watches every rewarded advert to the end";
  int64_t granted = 0;
  for (const auto& [name, n] : r["rewards"].items()) granted += n.get<int64_t>();
  // Each completed advert is counted under exactly one reward type, so the sum over the types
  // equals the completions.
  EXPECT_EQ(granted, r["ads_completed"].get<int64_t>());
}

}  // namespace
