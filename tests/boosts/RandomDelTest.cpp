// The random-deletion hazard: the branch table, its candidates on chosen layouts, one roll per show,
// the timeline of its show with the board blocked until the deletion, and money that never goes
// below zero.

#include <gtest/gtest.h>

#include "board/DizuoParent.h"
#include "board/HebingParent.h"
#include "board/HebingRect.h"
#include "boosts/BoostStats.h"
#include "support/BoostWorld.h"
#include "boosts/DoublePowerPrg.h"
#include "boosts/DoubleSpeedPrg.h"
#include "boosts/RandomDel.h"
#include "core/PlayDatas.h"
#include "engine/random.h"
#include "engine/render.h"
#include "save/MyDataManager.h"
#include "support/ParamNames.h"

using boosttest::BoostWorld;
using boosttest::Layout;
using D = RandomDel::DelType;

namespace {

// Follows the hazard from its roll to the end of its show. Choose turns the board's state and two
// rolls into a kind of loss; RandomChooseRandomDel draws those rolls from the shared Random stream
// and starts the show, and the loss itself follows a second later. Tests force a branch by
// overwriting thresholds once the BoostWorld exists, then run the clock.
// PlayDatas::bIsShowRandomDel blocks the board from the start to the deletion, while beams and
// gates stay a little longer. In a ChoiceCase, `dizuo` and `hebing` say whether bases and slots
// offer a candidate, and `barRoll` matters only when a bar is chosen.
struct ChoiceCase {
  bool dizuo, hebing;
  int roll, barRoll;
  D expect;
};
class HazardChoice : public ::testing::TestWithParam<ChoiceCase> {};

// A roll must be below a threshold to take its branch. With both candidates and thresholds 10, 30
// and 60, a roll of 9 takes the base tower, 10 the slot tower, 30 a bar and 60 money. Within the
// bar branch a second roll below 50 means power, otherwise speed.
TEST_P(HazardChoice, TheRollIsComparedWithTheThresholdsOfItsCase) {
  RandomDel d;  // thresholds apart enough that each branch has a range
  d.nChanceDizuo = 10;
  d.nChanceHebing = 30;
  d.nChancePrg = 60;
  // The thresholds ending in 1 apply when only one side has a candidate, and nChancePrg1 serves
  // both of those cases. nChancePrg2 applies when neither side has one, which leaves only a bar or
  // money.
  d.nChanceDizuo1 = 20;
  d.nChanceHebing1 = 40;
  d.nChancePrg1 = 70;
  d.nChancePrg2 = 50;
  const ChoiceCase c = GetParam();
  EXPECT_EQ(d.Choose(c.dizuo, c.hebing, c.roll, c.barRoll), c.expect);
}

// The rolls sit mostly on the edges, the last value of one branch and the first of the next, where
// a wrong comparison would show.
INSTANTIATE_TEST_SUITE_P(
    Table, HazardChoice,
    ::testing::Values(
        ChoiceCase{true, true, 9, 0, D::DelDizuoTower}, ChoiceCase{true, true, 10, 0, D::DelHebingTower},
        ChoiceCase{true, true, 29, 0, D::DelHebingTower}, ChoiceCase{true, true, 30, 49, D::DelDoublePowerPrg},
        ChoiceCase{true, true, 59, 50, D::DelDoubleSpeedPrg}, ChoiceCase{true, true, 60, 0, D::DelMoney},
        ChoiceCase{true, false, 19, 0, D::DelDizuoTower}, ChoiceCase{true, false, 20, 0, D::DelDoublePowerPrg},
        ChoiceCase{true, false, 69, 99, D::DelDoubleSpeedPrg}, ChoiceCase{true, false, 70, 0, D::DelMoney},
        ChoiceCase{false, true, 39, 0, D::DelHebingTower}, ChoiceCase{false, true, 40, 0, D::DelDoublePowerPrg},
        ChoiceCase{false, true, 70, 0, D::DelMoney}, ChoiceCase{false, false, 0, 0, D::DelDoublePowerPrg},
        ChoiceCase{false, false, 49, 50, D::DelDoubleSpeedPrg}, ChoiceCase{false, false, 50, 0, D::DelMoney},
        ChoiceCase{false, false, 99, 0, D::DelMoney}),
    testsupport::NamedBy([](const ChoiceCase& c) {
      const std::string board = c.dizuo && c.hebing ? "bases and slots"
                                : c.dizuo           ? "bases"
                                : c.hebing          ? "slots"
                                                    : "empty board";
      return board + " roll " + std::to_string(c.roll) + " bar " + std::to_string(c.barRoll);
    }));

TEST(Hazard, ThresholdsComeFromTheSceneData) {
  BoostWorld w;
  // Each field is compared with the scene entry of the same name, so a threshold that is not
  // loaded, or is loaded from another entry with a different value, is caught.
  const SceneNode n = testsupport::Assets()["boosts"]["hazard"];
  const RandomDel* d = RandomDel::_instance;
  EXPECT_EQ(d->nChanceDizuo, n.Int("nChanceDizuo"));
  EXPECT_EQ(d->nChanceHebing, n.Int("nChanceHebing"));
  EXPECT_EQ(d->nChancePrg, n.Int("nChancePrg"));
  EXPECT_EQ(d->nChanceDizuo1, n.Int("nChanceDizuo1"));
  EXPECT_EQ(d->nChanceHebing1, n.Int("nChanceHebing1"));
  EXPECT_EQ(d->nChancePrg1, n.Int("nChancePrg1"));
  EXPECT_EQ(d->nChancePrg2, n.Int("nChancePrg2"));
}

/// Levels index 2, 0, 5 on slots 0..2; levels index 4, 1, 1 on bases 0, 1, 4.
Layout Mixed() {
  Layout l;
  l.hebing[0] = 2;
  l.hebing[1] = 0;
  l.hebing[2] = 5;
  l.dizuo[0] = 4;
  l.dizuo[1] = 1;
  l.dizuo[4] = 1;
  return l;
}

TEST(Hazard, EachSeedDrawsOneRollAndASecondOnlyForABar) {
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    for (bool full : {true, false}) {
      // The empty layout covers the case without candidates, where other thresholds apply to the
      // same roll.
      Layout l = full ? Mixed() : Layout{};
      BoostWorld w(l);
      // What the stream gives from here: the roll, then the next value.
      Random::InitState(seed);
      // Reads three values ahead, then the same seed is set again so that the hazard draws the
      // same ones. The next value after the hazard's turn tells how many it took: `third` after
      // two rolls for a bar, `second` after one roll for anything else.
      const int r = Random::Range(0, 100), second = Random::Range(0, 100), third = Random::Range(0, 100);
      const D expect = RandomDel::_instance->Choose(full, full, r, second);
      const bool bar = expect == D::DelDoublePowerPrg || expect == D::DelDoubleSpeedPrg;
      Random::InitState(seed);
      RandomDel::_instance->RandomChooseRandomDel();
      EXPECT_EQ(RandomDel::_instance->delType, expect) << "seed " << seed;
      EXPECT_EQ(Random::Range(0, 100), bar ? third : second) << "seed " << seed;
    }
  }
}

TEST(Hazard, CandidatesAreTheLowestItemsWithBoxesFirstAndNeedTwoOccupiedPlaces) {
  BoostWorld w(Mixed());
  EXPECT_EQ(HebingParent::_instance->GetHebingRandomDelTower(), w.play().Slot(1)->gameObject);
  // Bases 1 and 4 both hold level index 1; the tie goes to the lower base number.
  EXPECT_EQ(DizuoParent::_instance->GetDizuoRandomDelTower(), w.play().Base(1)->gameObject);
  HebingParent::_instance->CreateTowerBox2();  // lands on slot 3
  // The box is chosen even though slot 1 holds a tower of the lowest level.
  EXPECT_EQ(HebingParent::_instance->GetHebingRandomDelTower(), w.play().Slot(3)->gameObject);

  Layout single;
  // One tower on each side: two occupied places in total are not enough, since slots and bases are
  // counted separately.
  single.hebing[4] = 0;
  single.dizuo[2] = 0;
  BoostWorld s(single);
  EXPECT_EQ(HebingParent::_instance->GetHebingRandomDelTower(), nullptr);
  EXPECT_EQ(DizuoParent::_instance->GetDizuoRandomDelTower(), nullptr);
  RandomDel::_instance->nChancePrg2 = 0;  // no candidate: only money is left
  RandomDel::_instance->RandomChooseRandomDel();
  EXPECT_EQ(RandomDel::_instance->delType, D::DelMoney);
}

TEST(Hazard, TheShowRunsItsTimelineAndTheBoardIsBlockedUntilTheDeletion) {
  BoostWorld w(Mixed());
  RandomDel* d = RandomDel::_instance;
  d->nChanceDizuo = 100;  // the base tower, whatever the roll
  // The counter is static and keeps running across tests, so only its increase can be checked.
  const int64_t lostBefore = BoostStats::towersLostToHazard;
  d->RandomChooseRandomDel();
  ASSERT_EQ(d->delType, D::DelDizuoTower);
  EXPECT_TRUE(PlayDatas::bIsShowRandomDel);
  EXPECT_TRUE(d->objGate1->activeSelf());
  EXPECT_TRUE(d->objGate2->activeSelf());
  w.play().Run(0.65f);
  EXPECT_FALSE(d->line1->gameObject->activeSelf());
  w.play().Run(0.1f);  // 0.75 s
  EXPECT_TRUE(d->line1->gameObject->activeSelf());
  EXPECT_TRUE(d->line2->gameObject->activeSelf());
  // The beam's points are relative to the hazard object, so its position is subtracted from the
  // world position of the target.
  const Vector3 target = w.play().Base(1)->transform->position() - d->transform->position();
  EXPECT_NEAR(d->line1->GetPosition(1).x, target.x, 1e-4f);
  EXPECT_NEAR(d->line1->GetPosition(1).z, target.z, 1e-4f);
  // The impact flash stands 3 units from the target towards the camera.
  const Vector3 cam = Camera::main()->transform->position();
  const Vector3 hit = d->psHit->transform->position();
  const Vector3 base = w.play().Base(1)->transform->position();
  EXPECT_NEAR(glm::length(hit - base), 3.0f, 1e-3f);
  // The distance of 3 alone would allow any direction. Being also exactly 3 closer to the camera
  // puts the flash on the straight line from the base to the camera.
  EXPECT_NEAR(glm::length(cam - hit), glm::length(cam - base) - 3.0f, 1e-3f);

  // Touches before the deletion do nothing: the chosen tower cannot be moved away.
  w.play().Drag("base:1", "slot:5");
  // Level index 1 on the base reads as level 2 here, because BaseLevel counts from 1 and uses 0
  // for an empty base.
  EXPECT_EQ(w.play().BaseLevel(1), 2);
  EXPECT_EQ(w.play().SlotLevel(5), 0);
  while (PlayDatas::bIsShowRandomDel && w.world().time() < 100.0) w.play().Frames(1);
  EXPECT_EQ(w.play().BaseLevel(1), 0);
  // In the saved list -1 marks an empty base, so the loss has reached the player's data as well as
  // the scene.
  EXPECT_EQ(MyDataManager::_instance->lstNDizuoTowerIndex[1], -1);
  EXPECT_EQ(BoostStats::towersLostToHazard, lostBefore + 1);
  EXPECT_TRUE(d->objGate1->activeSelf());

  // The board is free as soon as the deletion is done: this drag works although the gates are
  // still standing.
  w.play().Drag("slot:0", "slot:5");
  EXPECT_EQ(w.play().SlotLevel(5), 3);
  w.play().Run(0.8f);
  EXPECT_FALSE(d->line1->gameObject->activeSelf());
  EXPECT_FALSE(d->objGate1->activeSelf());
  EXPECT_FALSE(d->objGate2->activeSelf());
  EXPECT_FALSE(d->showing());
}

TEST(Hazard, TimelineMarks) {
  // Deletion and release at 1.0 s, beams off at 1.35 s, gates hidden at 1.55 s.
  BoostWorld w(Mixed());
  RandomDel* d = RandomDel::_instance;
  // Rolls run from 0 to 99, so 0 shuts out the base branch and 100 always takes the slot tower.
  // The lowest one is in slot 1.
  d->nChanceDizuo = 0;
  d->nChanceHebing = 100;
  const double t0 = w.world().time();
  d->RandomChooseRandomDel();
  // Steps whole frames until the time since t0 has been reached, so it may overshoot by part of a
  // frame. Measuring each mark from t0 keeps these overshoots from adding up.
  auto runTo = [&](double t) {
    while (w.world().time() - t0 < t) w.play().Frames(1);
  };
  runTo(0.97);
  EXPECT_TRUE(PlayDatas::bIsShowRandomDel);
  EXPECT_EQ(w.play().SlotLevel(1), 1);
  runTo(1.03);
  // The release of the board and the loss of the tower are checked at the same mark, because the
  // block must hold until the tower is gone.
  EXPECT_FALSE(PlayDatas::bIsShowRandomDel);
  EXPECT_EQ(w.play().SlotLevel(1), 0);
  runTo(1.32);
  EXPECT_TRUE(d->line1->gameObject->activeSelf());
  runTo(1.38);
  EXPECT_FALSE(d->line1->gameObject->activeSelf());
  runTo(1.5);  // within a frame of 1.55 s
  EXPECT_TRUE(d->objGate1->activeSelf()) << w.world().time() - t0;
  runTo(1.6);
  EXPECT_FALSE(d->objGate1->activeSelf());
}

struct MoneyCase {
  int64_t before, after;
};
class HazardMoney : public ::testing::TestWithParam<MoneyCase> {};

// The loss is a fifth rounded down: 7 loses 1 (from 1.4) and keeps 6, 4 loses nothing (from 0.8),
// and 5000 loses 1000.
TEST_P(HazardMoney, TakesAFifthTruncatedAndNeverGoesBelowZero) {
  Layout l;
  l.money = GetParam().before;
  BoostWorld w(l);
  // The layout has no towers, so the empty-board threshold applies, and at 0 no roll falls below
  // it: the loss is money.
  RandomDel::_instance->nChancePrg2 = 0;
  RandomDel::_instance->RandomChooseRandomDel();
  ASSERT_EQ(RandomDel::_instance->delType, D::DelMoney);
  w.play().Run(1.1f);
  EXPECT_EQ(PlayDatas::lAllMoney, GetParam().after);
  EXPECT_GE(PlayDatas::lAllMoney, 0);
}

INSTANTIATE_TEST_SUITE_P(Amounts, HazardMoney,
                         ::testing::Values(MoneyCase{0, 0}, MoneyCase{4, 4}, MoneyCase{7, 6}, MoneyCase{5000, 4000}),
                         testsupport::NamedBy([](const MoneyCase& c) { return "money " + std::to_string(c.before); }));

TEST(Hazard, PickingTheRunningPowerBarClearsTheFlagAtOnceAndRestoresTowersAtTheDeletion) {
  Layout l;
  l.dizuo[0] = 3;
  BoostWorld w(l);
  DoublePowerPrg* p = DoublePowerPrg::_instance;
  w.play().Run(p->fPrgTime + 0.2f);
  w.play().Tap("bar:power");
  ASSERT_TRUE(PlayDatas::bIsDoublePower);
  RandomDel* d = RandomDel::_instance;
  // One tower on the bases is no candidate, so the empty-board threshold applies here too; at 100
  // it makes any first roll choose a bar.
  d->nChancePrg2 = 100;
  // Find a stream whose second roll picks the power bar.
  for (uint64_t seed = 1;; ++seed) {
    Random::InitState(seed);
    Random::Range(0, 100);
    if (Random::Range(0, 100) < 50) {
      // Setting the seed again rewinds the stream, so the hazard draws the two rolls just tried.
      // The first one is free to be anything, and only the second had to be below 50.
      Random::InitState(seed);
      break;
    }
  }
  HebingRect* base = w.play().Base(0);
  d->RandomChooseRandomDel();
  ASSERT_EQ(d->delType, D::DelDoublePowerPrg);
  // The flag falls when the bar is picked, but the tower keeps its boosted look until the
  // deletion. Anything that reads the flag in that second already sees no boost.
  EXPECT_FALSE(PlayDatas::bIsDoublePower);
  EXPECT_EQ(base->psMain->startColor.color, HebingRect::kDoublePowerColor);  // until the deletion
  w.play().Run(1.1f);
  EXPECT_EQ(p->state(), DoublePowerPrg::State::Filling);
  EXPECT_EQ(base->psMain->startColor.color, HebingRect::kNormalColor);
}

}  // namespace

namespace {

// Covers the one way a tower could escape the block: the finger already holds it when the show
// begins. The hazard still deletes it, and the later moves and release must not bring it back or
// leave a reference to it behind.
TEST(Hazard, ATowerHeldInADragGoesBackToItsPlaceAndTheReleaseDoesNothing) {
  BoostWorld w(Mixed());
  RandomDel* d = RandomDel::_instance;
  d->nChanceDizuo = 100;
  testsupport::PlayWorld& p = w.play();
  const Vector2 from = p.Screen("base:1"), to = p.Screen("slot:5");
  p.input().Press(from);
  // Four steps of an eighth stop the finger halfway between base 1 and slot 5, so the tower is in
  // the air when the hazard strikes.
  for (int i = 1; i <= 4; ++i) p.input().Move(from + (to - from) * (static_cast<float>(i) / 8.0f));
  p.Settle(0);
  d->RandomChooseRandomDel();  // mid-drag: base 1 holds the weakest base tower
  p.input().Move(to);
  p.Settle(0);
  p.Run(1.1f);
  EXPECT_EQ(p.BaseLevel(1), 0);
  // Let go only after the deletion: the deleted tower must not land anywhere.
  p.input().Release(to);
  p.Settle();
  EXPECT_EQ(p.SlotLevel(5), 0);
  // The level alone could read 0 while the slot still pointed at the deleted tower, so the
  // reference is checked as well.
  EXPECT_EQ(p.Slot(5)->tranInTower, nullptr);
  // The board works again and nothing points at the deleted tower.
  p.Drag("slot:0", "slot:5");
  EXPECT_EQ(p.SlotLevel(5), 3);
  // Moving another tower onto base 1 shows that the place it was taken from is free again and
  // accepts a drop.
  p.Drag("base:4", "base:1");
  EXPECT_EQ(p.BaseLevel(1), 2);
}

}  // namespace
