// Earnings while away: the rule and its edges, and the option in play: off it pays, shows and stores
// nothing; on it pays once per departure, nothing for a clock moved backwards or a short break, and
// measures the pace of the play before each departure.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>

#include "core/PlayDatas.h"
#include "engine/ui.h"
#include "platform/headless/MemorySaveStore.h"
#include "save/MyDataManager.h"
#include "screens/AwayEarnings.h"
#include "support/PlayWorld.h"

namespace {

using testsupport::PlayWorld;

int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

struct RewardCase {
  const char* name;
  double away;
  int64_t pace;
  int64_t paid;
};

class AwayReward : public ::testing::TestWithParam<RewardCase> {};

TEST_P(AwayReward, FollowsTheRule) {
  const RewardCase& c = GetParam();
  const AwayEarnings::Rule rule;  // 300 s .. 7200 s, a fifth of the pace
  EXPECT_EQ(AwayEarnings::Reward(rule, c.away, c.pace), c.paid);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, AwayReward,
    ::testing::Values(RewardCase{"ShortBreak", 299.0, 1000, 0}, RewardCase{"ShortestPaid", 300.0, 1000, 1000},
                      RewardCase{"AnHour", 3600.0, 1000, 12000}, RewardCase{"TwoHours", 7200.0, 1000, 24000},
                      RewardCase{"ADayCountsAsTwoHours", 86400.0, 1000, 24000},
                      RewardCase{"ClockMovedBackwards", -3600.0, 1000, 0},
                      RewardCase{"NotANumber", std::nan(""), 1000, 0}, RewardCase{"NoPace", 3600.0, 0, 0},
                      RewardCase{"NegativePace", 3600.0, -50, 0}, RewardCase{"Truncated", 310.0, 1, 1},
                      RewardCase{"RoundedDown", 599.0, 10, 19},
                      RewardCase{"CappedAtTheMoneyCap", 7200.0, std::numeric_limits<int64_t>::max(),
                                 PlayDatas::lMaxLongValue}),
    [](const ::testing::TestParamInfo<RewardCase>& i) { return std::string(i.param.name); });

TEST(AwayReward, TheSceneRuleSetsTheConstants) {
  AwayEarnings::Rule rule;
  rule.minAwaySeconds = 60.0;
  rule.maxAwaySeconds = 600.0;
  rule.share = 0.5;
  EXPECT_EQ(AwayEarnings::Reward(rule, 59.0, 100), 0);
  EXPECT_EQ(AwayEarnings::Reward(rule, 60.0, 100), 50);
  EXPECT_EQ(AwayEarnings::Reward(rule, 6000.0, 100), 500);
}

TEST(AwayPace, IsMoneyPerMinuteOfALongEnoughPlay) {
  const AwayEarnings::Rule rule;  // at least 60 s of play
  EXPECT_EQ(AwayEarnings::Pace(rule, 1000, 59.9), std::nullopt);
  EXPECT_EQ(AwayEarnings::Pace(rule, 1000, 60.0), 1000);
  EXPECT_EQ(AwayEarnings::Pace(rule, 1000, 120.0), 500);
  EXPECT_EQ(AwayEarnings::Pace(rule, 0, 600.0), 0);
  EXPECT_EQ(AwayEarnings::Pace(rule, -10, 600.0), 0);
  EXPECT_EQ(AwayEarnings::Pace(rule, std::numeric_limits<int64_t>::max(), 60.0), PlayDatas::lMaxLongValue);
}

/// A save with the tutorial done and a departure `ago` seconds back after a play of `pace`.
class AwayInPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    AwayEarnings::awaySecondsOverride.reset();
    store.SaveBool("Guide", true);
  }
  void TearDown() override { AwayEarnings::awaySecondsOverride.reset(); }
  void Departed(int64_t ago, int64_t pace, bool on) {
    store.SaveBool("Away", on);
    store.SaveLong("AwayTime", Now() - ago);
    store.SaveLong("AwayRate", pace);
  }
  int64_t Money() const { return PlayDatas::lAllMoney; }
  bool NoticeShown() const {
    const AwayEarnings* a = AwayEarnings::_instance;
    return a && a->objNotice && a->objNotice->activeInHierarchy();
  }
  MemorySaveStore store;
};

TEST_F(AwayInPlay, SwitchedOffItPaysShowsAndStoresNothing) {
  Departed(3600, 1000, false);
  const int64_t departed = store.LoadLong("AwayTime");
  {
    PlayWorld play(store);
    play.Run(1.0f);
    EXPECT_EQ(Money(), 5000);
    EXPECT_FALSE(NoticeShown());
    EXPECT_EQ(AwayEarnings::_instance->lastReward(), std::nullopt);
    PlayDatas::_instance->AddAllMoney(100000);
    play.Run(90.0f);
    play.Quit();
  }
  EXPECT_EQ(store.LoadLong("AwayTime"), departed);
  EXPECT_EQ(store.LoadLong("AwayRate"), 1000);
  EXPECT_FALSE(store.LoadBool("Away"));
}

TEST_F(AwayInPlay, AFreshSaveHasTheSwitchOffAndNoneOfItsKeys) {
  MemorySaveStore fresh;
  fresh.SaveBool("Guide", true);
  {
    PlayWorld play(fresh);
    play.Run(70.0f);
    EXPECT_FALSE(MyDataManager::_instance->GetAway());
    play.Quit();
  }
  for (const char* key : {"Away", "AwayTime", "AwayRate"}) {
    bool held = false;
    for (const SaveEntry& e : fresh.Entries()) held |= e.key == key;
    EXPECT_FALSE(held) << key << ": a game that never used the option stores the game's keys alone";
  }
}

TEST_F(AwayInPlay, SwitchedOnAStartPaysForTheAbsenceOnceAndSaysSo) {
  // Three hours ago: beyond the two counted, so the seconds the test itself takes change nothing.
  Departed(3 * 3600, 1000, true);
  {
    PlayWorld play(store);
    play.Frames(3);
    EXPECT_EQ(Money(), 5000 + 24000);
    EXPECT_EQ(AwayEarnings::_instance->lastReward(), 24000);
    ASSERT_TRUE(NoticeShown());
    EXPECT_EQ(AwayEarnings::_instance->lblNotice->text(), "While you were away: +$24.0 K");
    EXPECT_EQ(store.LoadLong("AwayTime"), 0) << "the departure is paid for";
    EXPECT_EQ(store.LoadLong("AwayRate"), 1000) << "the pace stays for the next departure";
    // The notice goes by itself.
    play.Run(6.0f);
    EXPECT_FALSE(NoticeShown());
  }
  // Killed without a departure: the next start has nothing to pay for.
  {
    PlayWorld play(store);
    play.Frames(3);
    EXPECT_EQ(AwayEarnings::_instance->lastReward(), std::nullopt);
    EXPECT_FALSE(NoticeShown());
    // A quit right away is a departure; a start a moment later is a short break.
    play.Quit();
  }
  EXPECT_NEAR(static_cast<double>(store.LoadLong("AwayTime")), static_cast<double>(Now()), 5.0);
  PlayWorld play(store);
  play.Frames(3);
  EXPECT_EQ(AwayEarnings::_instance->lastReward(), std::nullopt);
}

TEST_F(AwayInPlay, AClockMovedBackwardsOrAShortBreakPaysNothing) {
  for (int64_t ago : {-3600, -1, 0, 200}) {
    Departed(ago, 1000, true);
    PlayWorld play(store);
    play.Frames(3);
    EXPECT_EQ(Money(), 5000) << ago;
    EXPECT_EQ(AwayEarnings::_instance->lastReward(), std::nullopt) << ago;
    EXPECT_FALSE(NoticeShown()) << ago;
    EXPECT_EQ(store.LoadLong("AwayTime"), 0) << ago << ": the departure is used up";
  }
}

TEST_F(AwayInPlay, AGivenAbsenceIsPaidWhateverTheClockAndCountsAtMostTwoHours) {
  Departed(-86400, 1000, true);  // even a departure stored in the future
  AwayEarnings::awaySecondsOverride = 3.0 * 86400.0;
  PlayWorld play(store);
  play.Frames(3);
  EXPECT_EQ(AwayEarnings::_instance->lastReward(), 24000);
  EXPECT_EQ(Money(), 5000 + 24000);
}

TEST_F(AwayInPlay, ADepartureRecordsThePaceOfThePlayBeforeIt) {
  Departed(0, 777, true);
  {
    PlayWorld play(store);
    play.Frames(3);
    // No tower fires, so this is the only money coming in; spending later does not lower the pace.
    PlayDatas::_instance->AddAllMoney(6000);
    play.Frames(1);
    PlayDatas::_instance->AddAllMoney(-3000);
    play.Run(120.0f);
    play.Quit();
  }
  // 6000 over the 120 s run and its few frames around it.
  EXPECT_NEAR(static_cast<double>(store.LoadLong("AwayRate")), 3000.0, 10.0);
  // A play too short to measure keeps the pace before it.
  store.SaveLong("AwayRate", 777);
  {
    PlayWorld play(store);
    play.Frames(3);
    PlayDatas::_instance->AddAllMoney(6000);
    play.Run(20.0f);
    play.Quit();
  }
  EXPECT_EQ(store.LoadLong("AwayRate"), 777);
}

}  // namespace
