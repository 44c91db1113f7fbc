// The no-network report's schedule and limit, and the rating check a minute into play with the prompt
// that the game draws for the simulated rating service.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/VelmoAnalyticsNetwork.h"
#include "core/EventsMgr.h"
#include "core/GameRunManager.h"
#include "core/PlayDatas.h"
#include "core/UITarget.h"
#include "platform/headless/MemorySaveStore.h"
#include "platform/headless/TestAnalytics.h"
#include "platform/headless/TestRatingService.h"
#include "platform/sim/SimRatingService.h"
#include "support/PlayWorld.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Checks two timed jobs of the play scene, the no-network report and the rating request, by
// advancing game time past their due moments and reading what reached the service behind them.
// Each service is installed as the current one before the world that uses it runs, and taken away
// after that world has ended. The schedules are tested in bare worlds that hold a single
// component; only the drawn prompt needs the full scene that this fixture builds from a memory
// store.
class PlayFixture : public ::testing::Test {
 protected:
  void Build(bool online = true) {
    store.SaveBool("Guide", true);
    play = std::make_unique<testsupport::PlayWorld>(store, 1, online);
  }
  void TearDown() override { play.reset(); }
  MemorySaveStore store;
  std::unique_ptr<testsupport::PlayWorld> play;
};

class NoNetworkReportTest : public ::testing::Test {
 protected:
  void SetUp() override { Analytics::SetCurrent(&events); }
  void TearDown() override { Analytics::SetCurrent(nullptr); }
  TestAnalytics events;
};

// The network is checked at 60 s and then every 120 s. The limit counts reports sent, not checks
// made: in the last case the check at 300 s finds the network up, so 420 and 540 s still report.
TEST_F(NoNetworkReportTest, ReportsAtTheChecksWhereTheNetworkIsDownAtMostThreeTimes) {
  struct Case {
    const char* name;
    std::function<bool(float)> offline;
    std::vector<float> reportsAt;
  };
  const std::vector<Case> cases = {
      {"offline throughout", [](float) { return true; }, {60, 180, 300}},
      {"online throughout", [](float) { return false; }, {}},
      {"offline only around 180 s", [](float t) { return t > 170 && t < 190; }, {180}},
      {"offline at 180 s and from 400 s", [](float t) { return (t > 170 && t < 190) || t > 400; }, {180, 420, 540}},
  };
  for (const Case& c : cases) {
    // The collector outlives the cases, so it is emptied before each one.
    events.events.clear();
    // The report needs nothing of the scene but itself.
    World w;
    w.CreateGameObject("VelmoAnalyticsNetwork")->AddComponent<VelmoAnalyticsNetwork>();
    // Real seconds at game time zero of this world: the report's clock counts from the program start.
    const float realAtZero = Time::realtimeSinceStartup();
    // Running to 900 s passes further checks after the third report, which shows that the limit
    // holds.
    while (w.time() < 900.0) {
      // Set again before every one-second step; the offline spans reach at least ten seconds
      // either side of a check, so the step size does not matter.
      w.SetReachability(c.offline(static_cast<float>(w.time())) ? NetworkReachability::NotReachable
                                                                : NetworkReachability::ReachableViaCarrierDataNetwork);
      w.RunFor(1.0f);
    }
    ASSERT_EQ(events.events.size(), c.reportsAt.size()) << c.name;
    for (size_t i = 0; i < c.reportsAt.size(); ++i) {
      const TestAnalytics::Event& e = events.events[i];
      EXPECT_EQ(e.name, "CloseNetwork") << c.name;
      ASSERT_EQ(e.params.size(), 2u) << c.name;
      EXPECT_EQ(e.params[0].name, "CloseNetwork");
      // std::get throws when the parameter holds another type, so this line checks the type as
      // well as the text.
      EXPECT_EQ(std::get<std::string>(e.params[0].value), "NoNetwork");
      EXPECT_EQ(e.params[1].name, "time");
      EXPECT_NEAR(std::get<double>(e.params[1].value), realAtZero + c.reportsAt[i], 0.1) << c.name << " report " << i;
    }
  }
}

class RatingCheckTest : public PlayFixture {
 protected:
  void TearDown() override {
    // The scene goes first, while the rating service is still current.
    PlayFixture::TearDown();
    Rating::SetCurrent(nullptr);
  }
};

TEST_F(RatingCheckTest, AsksTheServiceOnceAMinuteIntoPlayAndShowsOnlyWhatItAllows) {
  for (bool allow : {true, false}) {
    TestRatingService rating;
    rating.allow = allow;
    Rating::SetCurrent(&rating);
    {
      // The check is the start-up sequencer's own; it needs no other manager of the scene.
      EventsMgr::ResetForTests();
      World w;
      w.CreateGameObject("GameRunManager")->AddComponent<GameRunManager>();
      // Stops at 59.9 s, and the next step ends at 60.1 s.
      w.RunFor(59.9f);
      EXPECT_EQ(rating.asked, 0);
      w.RunFor(0.2f);
      EXPECT_EQ(rating.asked, 1);
      EXPECT_EQ(rating.prompts, allow ? 1 : 0);
      // Runs on to about 190 s, so a check that repeated every minute or two would be seen.
      w.RunFor(130.0f);
      EXPECT_EQ(rating.asked, 1) << "once per start of the play scene";
    }
    // The world has ended with the scope above, so the next round begins with nothing left from
    // this one.
    EventsMgr::ResetForTests();
    Rating::SetCurrent(nullptr);
  }
}

TEST_F(RatingCheckTest, TheDrawnPromptBlocksTheBoardUntilAnswered) {
  const testsupport::TempDir dir("ml-rating-prompt");
  const std::string file = (dir / "rating.json").string();
  for (const char* answer : {"rating/rate", "rating/later"}) {
    // Three starts and no earlier request make this the fourth start, when the prompt is due. The
    // file is written afresh for each answer, because the first answer changes the state.
    std::ofstream(file, std::ios::trunc) << R"({"starts": 3, "lastRequest": null, "rated": false})";
    // A fixed clock keeps the thirty-day rule independent of the day on which the test runs.
    SimRatingService rating(file, [] { return int64_t{1'800'000'000}; });
    Rating::SetCurrent(&rating);
    Build();
    EXPECT_EQ(UITarget::Locate("rating/rate").where, UITarget::Where::Hidden);
    play->Run(61.0f);
    ASSERT_TRUE(rating.promptShowing());
    EXPECT_TRUE(PlayDatas::bIsOpenUI);
    const UITarget::Place p = UITarget::Locate(answer);
    ASSERT_EQ(p.where, UITarget::Where::Visible) << answer;
    // Both buttons must be visible, whichever one is tapped.
    EXPECT_EQ(UITarget::Locate(answer == std::string("rating/rate") ? "rating/later" : "rating/rate").where,
              UITarget::Where::Visible);
    play->input().Tap(p.screen);
    play->Settle();
    EXPECT_FALSE(rating.promptShowing()) << answer;
    EXPECT_EQ(UITarget::Locate(answer).where, UITarget::Where::Hidden) << answer;
    EXPECT_FALSE(PlayDatas::bIsOpenUI) << answer;
    // Choosing later closes the prompt too but does not count as rated.
    EXPECT_EQ(rating.rated(), answer == std::string("rating/rate"));
    // The service is local to this pass, so the scene that uses it has to end first. Leaving the
    // scene to the next Build would also keep the old one alive while the new one is made.
    play.reset();
    Rating::SetCurrent(nullptr);
  }
}

}  // namespace
