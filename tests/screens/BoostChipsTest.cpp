// The chips of the running boosts: a chip shows exactly while its boost runs, counts its time down
// in whole seconds rounded up, follows a lengthened boost, and goes when the boost ends; the shown
// chips sit side by side under the top bar without touching it or each other.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boosts/DoublePowerPrg.h"
#include "boosts/DoubleSpeedPrg.h"
#include "combat/Map.h"
#include "core/PlayDatas.h"
#include "engine/ui.h"
#include "screens/BoostChips.h"
#include "support/BoostWorld.h"
#include "support/PlayWorld.h"

namespace {

using boosttest::BoostWorld;

// One time in seconds and the exact text the clock must give for it.
struct ClockCase {
  float seconds;
  const char* shown;
};

class ChipClock : public ::testing::TestWithParam<ClockCase> {};

TEST_P(ChipClock, RoundsUpToWholeSecondsAsMinutesAndSeconds) {
  EXPECT_EQ(BoostChips::Clock(GetParam().seconds), GetParam().shown);
}

// The cases cover rounding and both ends of the range: 59.5 rounds up to 60 and must carry into
// the minutes as 1:00, a negative time reads 0:00, and a huge one stops at 99:59. Cases are named
// by index because the shown texts contain a colon, which a test name may not.
INSTANTIATE_TEST_SUITE_P(Times, ChipClock,
                         ::testing::Values(ClockCase{0.0f, "0:00"}, ClockCase{0.01f, "0:01"}, ClockCase{9.0f, "0:09"},
                                           ClockCase{42.3f, "0:43"}, ClockCase{59.5f, "1:00"}, ClockCase{61.0f, "1:01"},
                                           ClockCase{-3.0f, "0:00"}, ClockCase{1e9f, "99:59"}),
                         [](const ::testing::TestParamInfo<ClockCase>& i) { return "case" + std::to_string(i.index); });

// The chip's rectangle in UI space, where x = 0 is the middle of the screen. The chip's object
// must carry a UIWidget, since the lookup is not checked for null.
UIRect RectOf(const BoostChips& chips, BoostChips::Kind k) {
  return chips.chips[k].obj->GetComponent<UIWidget>()->uiRect();
}

TEST(BoostChips, PowerShowsItsTimeLeftAndGoesWithTheBoost) {
  BoostWorld w;
  BoostChips* chips = BoostChips::_instance;
  ASSERT_NE(chips, nullptr);
  DoublePowerPrg* p = DoublePowerPrg::_instance;
  // Runs slightly past the fill time so that the bar is surely full and the tap below can start
  // the boost.
  w.play().Run(p->fPrgTime + 0.2f);
  EXPECT_FALSE(chips->shown(BoostChips::kPower)) << "a full bar is no running boost";
  w.play().Tap("bar:power");
  ASSERT_TRUE(PlayDatas::bIsDoublePower);
  w.play().Frames(1);
  EXPECT_TRUE(chips->shown(BoostChips::kPower));
  EXPECT_FALSE(chips->shown(BoostChips::kSpeed));
  EXPECT_FALSE(chips->shown(BoostChips::kMoney));
  EXPECT_EQ(chips->text(BoostChips::kPower), "x2 POWER 0:15");
  w.play().Run(5.0f);
  // A little under 10 s is left after the extra frame, and rounding up still shows 0:10.
  EXPECT_EQ(chips->text(BoostChips::kPower), "x2 POWER 0:10");
  // The offer lengthens the rest of the boost to its full advert time.
  p->ResetDoublePowerPrg();
  w.play().Frames(1);
  EXPECT_EQ(chips->text(BoostChips::kPower), "x2 POWER 1:00");
  // Stops with just under half a second left, which rounds up to 0:01; the 0.7 s run below then
  // crosses the end.
  w.play().Run(p->fAdsDoublePowerTime - 0.5f);
  EXPECT_TRUE(chips->shown(BoostChips::kPower));
  EXPECT_EQ(chips->text(BoostChips::kPower), "x2 POWER 0:01");
  w.play().Run(0.7f);
  EXPECT_FALSE(PlayDatas::bIsDoublePower);
  EXPECT_FALSE(chips->shown(BoostChips::kPower));
}

TEST(BoostChips, TheHazardClearingABoostTakesItsChipAtOnce) {
  BoostWorld w;
  BoostChips* chips = BoostChips::_instance;
  DoubleSpeedPrg* s = DoubleSpeedPrg::_instance;
  s->AddPrg(50);  // a discarded level-50 tower fills the bar
  ASSERT_EQ(s->state(), DoubleSpeedPrg::State::Ready);
  w.play().Tap("bar:speed");
  ASSERT_TRUE(PlayDatas::bIsDoubleSpeed);
  w.play().Frames(1);
  EXPECT_EQ(chips->text(BoostChips::kSpeed), "x2 SPEED 0:15");
  // Nearly all of the 15 s is still left here, so the chip can only go because the boost was
  // cleared, not because it ran out.
  s->GetSpeedPrgRandomDelPos();
  w.play().Frames(1);
  EXPECT_FALSE(chips->shown(BoostChips::kSpeed));
}

TEST(BoostChips, ShownChipsSitSideBySideUnderTheTopBar) {
  BoostWorld w;
  BoostChips* chips = BoostChips::_instance;
  // The power bar is filled before the money boost starts, so the wait uses up none of that
  // boost's time.
  w.play().Run(DoublePowerPrg::_instance->fPrgTime + 0.2f);
  Map::_instance->PlayFiveMoneyEFX();
  w.play().Frames(1);
  ASSERT_TRUE(chips->shown(BoostChips::kMoney));
  EXPECT_EQ(chips->text(BoostChips::kMoney), "x5 MONEY 0:15");
  Map::_instance->ResetMoneyX5Time();
  w.play().Frames(1);
  EXPECT_EQ(chips->text(BoostChips::kMoney), "x5 MONEY 0:45");
  const UIRect alone = RectOf(*chips, BoostChips::kMoney);
  EXPECT_NEAR(alone.center().x, 0.0f, 0.5f) << "one chip is centred";

  w.play().Tap("bar:power");
  DoubleSpeedPrg::_instance->AddPrg(50);
  w.play().Tap("bar:speed");
  w.play().Frames(1);
  // All three must be up before measuring, as the row's layout is only checked for shown chips.
  ASSERT_TRUE(chips->shown(BoostChips::kPower) && chips->shown(BoostChips::kSpeed) && chips->shown(BoostChips::kMoney));
  const GameObject* top = w.play().world().Find("UI Root/TopBar/Money");
  ASSERT_NE(top, nullptr);
  const float barBottom = top->GetComponent<UIWidget>()->uiRect().yMin;
  std::vector<UIRect> rects;
  // The order of this list fixes the indices used below: 0 is power, 1 speed, 2 money.
  for (BoostChips::Kind k : {BoostChips::kPower, BoostChips::kSpeed, BoostChips::kMoney})
    rects.push_back(RectOf(*chips, k));
  for (size_t i = 0; i < rects.size(); ++i) {
    EXPECT_LT(rects[i].yMax, barBottom) << i << " touches the top bar";
    for (size_t j = i + 1; j < rects.size(); ++j) EXPECT_FALSE(rects[i].Overlaps(rects[j])) << i << " and " << j;
  }
  EXPECT_LT(rects[0].xMax, rects[1].xMin) << "power left of speed";
  EXPECT_LT(rects[1].xMax, rects[2].xMin) << "speed left of money";
  // The middle of the row is taken from its outer edges, so it holds even when the chips differ in
  // width and the middle one is off centre.
  EXPECT_NEAR((rects[0].xMin + rects[2].xMax) * 0.5f, 0.0f, 0.5f) << "the row is centred";
}

}  // namespace
