// The double-power and double-speed bars on the real play scene: their three-state cycles and
// timings, the discarded-tower share, the hazard's resets and the speed bar's saved progress.

#include <gtest/gtest.h>

#include "board/HebingRect.h"
#include "boosts/DoublePowerPrg.h"
#include "boosts/DoubleSpeedPrg.h"
#include "support/BoostWorld.h"
#include "combat/Tower.h"
#include "core/PlayDatas.h"
#include "engine/particles.h"
#include "support/ParamNames.h"

using boosttest::BoostWorld;
using boosttest::Layout;
using PowerState = DoublePowerPrg::State;
using SpeedState = DoubleSpeedPrg::State;

namespace {

// Takes the power bar and the speed bar through Filling, Ready and Running and back to Filling,
// each time in a fresh BoostWorld. The power bar fills with time, so its tests run the clock; the
// speed bar fills with the destroyed-enemy count in PlayDatas, so its tests add kills or discarded
// towers. A tap starts a boost, which then shows in a static PlayDatas flag and in the values of a
// tower standing on a base. Durations and limits are read from the bars themselves, so the tests
// follow the scene's settings.
Layout OneBaseTower() {
  Layout l;
  l.dizuo[0] = 4;  // level 5 on base 0
  return l;
}

// Gives null both for a missing base and for an empty one, so callers assert the result before
// they use the tower.
Tower* TowerOnBase(BoostWorld& w, int i) {
  HebingRect* b = w.play().Base(i);
  return b && b->tranInTower ? b->tranInTower->GetComponent<Tower>() : nullptr;
}

TEST(PowerBar, FillsOverItsTimeOpensAndDrainsDuringTheBoost) {
  BoostWorld w(OneBaseTower());
  DoublePowerPrg* p = DoublePowerPrg::_instance;
  ASSERT_NE(p, nullptr);
  const float fill = p->fPrgTime, boost = p->fDoublePowerTime;
  Tower* t = TowerOnBase(w, 0);
  ASSERT_NE(t, nullptr);
  const int64_t normal = t->lBulletPower;

  // Stopping 0.3 s early leaves the bar just short of full: with a fill time of 30 s the expected
  // fill would be 1 - 0.3 / 30 = 0.99. The tolerance absorbs the rounding to whole frames.
  w.play().Run(fill - 0.3f);
  EXPECT_EQ(p->state(), PowerState::Filling);
  EXPECT_NEAR(p->fill(), 1.0f - 0.3f / fill, 0.01f);
  // A tap on the closed button reaches nothing.
  w.play().Tap("bar:power");
  EXPECT_EQ(p->state(), PowerState::Filling);
  EXPECT_FALSE(PlayDatas::bIsDoublePower);

  // 0.5 s more passes the full mark by at least 0.2 s, so the state no longer depends on the exact
  // frame.
  w.play().Run(0.5f);
  ASSERT_EQ(p->state(), PowerState::Ready);
  EXPECT_FLOAT_EQ(p->fill(), 1.0f);
  EXPECT_TRUE(p->psEFX->IsAlive());

  w.play().Tap("bar:power");
  ASSERT_EQ(p->state(), PowerState::Running);
  EXPECT_TRUE(PlayDatas::bIsDoublePower);
  EXPECT_EQ(t->lBulletPower, normal * 2);
  EXPECT_EQ(w.play().Base(0)->psMain->startColor.color, HebingRect::kDoublePowerColor);
  // Fails only if the effect is both alive and still playing; particles that fade out after a stop
  // are accepted.
  EXPECT_FALSE(p->psEFX->IsAlive(true) && p->psEFX->isPlaying());

  w.play().Run(boost - 0.3f);
  EXPECT_EQ(p->state(), PowerState::Running);
  EXPECT_GT(p->fill(), 0.0f);
  w.play().Run(0.5f);
  EXPECT_EQ(p->state(), PowerState::Filling);
  EXPECT_FALSE(PlayDatas::bIsDoublePower);
  EXPECT_EQ(t->lBulletPower, normal);
  // The new fill has only just begun, so the bar must be nearly empty; a bar left at its old level
  // would fail here.
  EXPECT_LT(p->fill(), 0.02f);
}

TEST(PowerBar, TheOfferMakesTheRestOfTheBoostLastItsFullAdvertTime) {
  BoostWorld w;
  DoublePowerPrg* p = DoublePowerPrg::_instance;
  w.play().Run(p->fPrgTime + 0.2f);
  w.play().Tap("bar:power");
  // Half of the boost is used up before the reset. The boost must then last fAdsDoublePowerTime
  // from that moment: it still runs 0.3 s before that time is up and has ended 0.2 s after it, so
  // the unused half is not added on top.
  w.play().Run(p->fDoublePowerTime * 0.5f);
  p->ResetDoublePowerPrg();
  w.play().Run(p->fAdsDoublePowerTime - 0.3f);
  EXPECT_EQ(p->state(), PowerState::Running);
  w.play().Run(0.5f);
  EXPECT_EQ(p->state(), PowerState::Filling);
}

TEST(PowerBar, TheHazardRestartsTheBarFromEmptyInEveryState) {
  for (PowerState from : {PowerState::Filling, PowerState::Ready, PowerState::Running}) {
    BoostWorld w;
    DoublePowerPrg* p = DoublePowerPrg::_instance;
    // Ten seconds must be less than the fill time for the Filling case; the ASSERT on the state
    // below catches a scene setting that breaks this.
    w.play().Run(from == PowerState::Filling ? 10.0f : p->fPrgTime + 0.2f);
    if (from == PowerState::Running) w.play().Tap("bar:power");
    ASSERT_EQ(p->state(), from);
    // The hazard acts in two steps: this call, made when the bar is picked, ends the boost flag at
    // once, and RndChooseDelPowerPrg, made at the deletion, empties the bar.
    p->GetPowerPrgRandomDelPos();
    EXPECT_FALSE(PlayDatas::bIsDoublePower);
    p->RndChooseDelPowerPrg();
    w.play().Frames(1);
    EXPECT_EQ(p->state(), PowerState::Filling) << static_cast<int>(from);
    EXPECT_LT(p->fill(), 0.01f);
    // The disabled collider is what keeps taps from reaching a bar that is not full.
    EXPECT_FALSE(p->colBox->enabled());
    // The fill starts over: full again a whole fill time later.
    w.play().Run(p->fPrgTime - 0.3f);
    EXPECT_EQ(p->state(), PowerState::Filling);
    w.play().Run(0.5f);
    EXPECT_EQ(p->state(), PowerState::Ready);
  }
}

// `kills` is the count expected after discarding one tower of `level` on a bar that needs 100
// kills.
struct ShareCase {
  int level;
  int64_t kills;
};
class DiscardShare : public ::testing::TestWithParam<ShareCase> {};

TEST_P(DiscardShare, ADiscardedTowerAddsItsLevelTimesTwoPercentTruncated) {
  BoostWorld w;
  DoubleSpeedPrg* s = DoubleSpeedPrg::_instance;
  // With a maximum of 100 one kill is one percent, so the expected counts read as percentages.
  s->lPrgMaxDestoryEnemy = 100;
  s->AddPrg(GetParam().level);
  if (GetParam().kills < 100) {
    EXPECT_EQ(PlayDatas::lDestoryEnemyNum, GetParam().kills);
    EXPECT_EQ(s->state(), SpeedState::Filling);
    EXPECT_FLOAT_EQ(s->fill(), static_cast<float>(GetParam().kills) / 100.0f);
  } else {
    EXPECT_EQ(PlayDatas::lDestoryEnemyNum, 100);
    EXPECT_EQ(s->state(), SpeedState::Ready);
    EXPECT_FLOAT_EQ(s->fill(), 1.0f);
  }
  EXPECT_TRUE(s->psAddPrgValue->IsAlive());
}

// Level 10 expects 19, not 20: the share comes out just under 20 in floating point and is
// truncated. Level 25 does reach 50, and level 50 fills the bar in one go.
INSTANTIATE_TEST_SUITE_P(Levels, DiscardShare,
                         ::testing::Values(ShareCase{1, 2}, ShareCase{10, 19}, ShareCase{25, 50}, ShareCase{50, 100}),
                         testsupport::NamedBy([](const ShareCase& c) { return "level " + std::to_string(c.level); }));

TEST(SpeedBar, FullBarFreezesTheCountAndTheBoostHalvesTheIntervalForItsTime) {
  BoostWorld w(OneBaseTower());
  DoubleSpeedPrg* s = DoubleSpeedPrg::_instance;
  Tower* t = TowerOnBase(w, 0);
  ASSERT_NE(t, nullptr);
  const float interval = t->fShootSpeed;
  PlayDatas* play = PlayDatas::_instance;
  // A kill takes two calls in this order: the count goes up first, then the bar updates itself
  // from it. The extra kill after the loop makes only the first call, which shows that the count
  // itself refuses to pass the maximum.
  for (int64_t k = 0; k < s->lPrgMaxDestoryEnemy; ++k) {
    play->AddDestoryEnemyNum();
    s->SetDoubleSpeedPrg();
  }
  ASSERT_EQ(s->state(), SpeedState::Ready);
  play->AddDestoryEnemyNum();
  EXPECT_EQ(PlayDatas::lDestoryEnemyNum, s->lPrgMaxDestoryEnemy);
  // While ready a discard only plays its effect.
  s->psAddPrgValue->Stop(true);
  // Removing the particles that are already out means the IsAlive check below can only be met by
  // the AddPrg call in between.
  s->psAddPrgValue->Clear(true);
  s->AddPrg(10);
  EXPECT_EQ(PlayDatas::lDestoryEnemyNum, s->lPrgMaxDestoryEnemy);
  EXPECT_TRUE(s->psAddPrgValue->IsAlive());

  w.play().Tap("bar:speed");
  ASSERT_EQ(s->state(), SpeedState::Running);
  EXPECT_TRUE(PlayDatas::bIsDoubleSpeed);
  // Double speed halves the time between shots: an interval of 1 s would become 0.5 s.
  EXPECT_FLOAT_EQ(t->fShootSpeed, interval * 0.5f);
  EXPECT_TRUE(w.play().Base(0)->psDoubleSpeed->IsAlive());
  // Kills and discards during the boost move nothing.
  play->AddDestoryEnemyNum();
  s->SetDoubleSpeedPrg();
  s->AddPrg(50);
  // Starting the boost has used up the full count, and neither the kill nor the level 50 discard
  // above, which alone would fill a bar, may add to it.
  EXPECT_EQ(PlayDatas::lDestoryEnemyNum, 0);
  w.play().Run(s->fDoubleSpeedTime - 0.3f);
  EXPECT_EQ(s->state(), SpeedState::Running);
  w.play().Run(0.5f);
  EXPECT_EQ(s->state(), SpeedState::Filling);
  EXPECT_FALSE(PlayDatas::bIsDoubleSpeed);
  EXPECT_FLOAT_EQ(t->fShootSpeed, interval);
  play->AddDestoryEnemyNum();
  s->SetDoubleSpeedPrg();
  EXPECT_EQ(PlayDatas::lDestoryEnemyNum, 1);
  EXPECT_FLOAT_EQ(s->fill(), 1.0f / static_cast<float>(s->lPrgMaxDestoryEnemy));
}

TEST(SpeedBar, TheHazardClosesAReadyBarAndEndsARunningBoost) {
  for (SpeedState from : {SpeedState::Ready, SpeedState::Running}) {
    BoostWorld w;
    DoubleSpeedPrg* s = DoubleSpeedPrg::_instance;
    // A level 50 discard is worth the whole bar, so one call brings it to Ready.
    s->AddPrg(50);
    if (from == SpeedState::Running) w.play().Tap("bar:speed");
    ASSERT_EQ(s->state(), from);
    s->GetSpeedPrgRandomDelPos();
    EXPECT_FALSE(PlayDatas::bIsDoubleSpeed);
    s->RndChooseDelSpeedPrg();
    EXPECT_EQ(s->state(), SpeedState::Filling);
    EXPECT_FLOAT_EQ(s->fill(), 0.0f);
    PlayDatas::_instance->AddDestoryEnemyNum();
    s->SetDoubleSpeedPrg();
    EXPECT_EQ(PlayDatas::lDestoryEnemyNum, 1);
    // No drain left behind to end a later boost early.
    w.play().Run(s->fDoubleSpeedTime + 0.5f);
    // Still 1 after more than a whole boost time, so no leftover of the ended boost has reset the
    // count.
    EXPECT_EQ(PlayDatas::lDestoryEnemyNum, 1);
  }
}

TEST(SpeedBar, ItsProgressSurvivesARestartAndAFullSavedBarOpensReady) {
  MemorySaveStore store;
  int64_t kills = 0;
  {
    BoostWorld w({}, 1, &store);
    DoubleSpeedPrg* s = DoubleSpeedPrg::_instance;
    s->AddPrg(20);  // about 40 % of the bar
    kills = PlayDatas::lDestoryEnemyNum;
    ASSERT_GT(kills, 0);
    // This world quits and is destroyed before the next one opens on the same store, so two worlds
    // never use it at once.
    w.play().Quit();
  }
  {
    BoostWorld w({}, 1, &store);
    DoubleSpeedPrg* s = DoubleSpeedPrg::_instance;
    EXPECT_EQ(PlayDatas::lDestoryEnemyNum, kills);
    EXPECT_FLOAT_EQ(s->fill(), static_cast<float>(kills) / static_cast<float>(s->lPrgMaxDestoryEnemy));
    EXPECT_EQ(s->state(), SpeedState::Filling);
  }
  // The kill count is stored under this key. A value that fills the bar must load straight into
  // Ready, with the fill at exactly 1.
  store.SaveLong("CoinPrg", 9127);
  BoostWorld w({}, 1, &store);
  EXPECT_EQ(DoubleSpeedPrg::_instance->state(), SpeedState::Ready);
  EXPECT_FLOAT_EQ(DoubleSpeedPrg::_instance->fill(), 1.0f);
}

}  // namespace
