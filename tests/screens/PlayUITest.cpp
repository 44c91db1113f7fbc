// The in-play popups on the real play scene: the unlock notice's timing and bookkeeping, the box,
// chance level-up, coin and boost popups through their ui:popup/... buttons, their fallbacks when no
// advert can be shown, and a board that takes no touch while any of them is up.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "board/HebingParent.h"
#include "board/HebingRect.h"
#include "support/BoostWorld.h"
#include "boosts/DoublePowerPrg.h"
#include "boosts/DoubleSpeedPrg.h"
#include "combat/CombatStats.h"
#include "combat/Map.h"
#include "core/PlayDatas.h"
#include "engine/random.h"
#include "engine/ui.h"
#include "save/MyDataManager.h"
#include "screens/CanBuyTowerUI.h"
#include "screens/PlayUI.h"
#include "support/ParamNames.h"

using boosttest::BoostWorld;
using boosttest::Layout;

namespace {

// Level indexes count from zero, so index 0 is a level 1 tower. Slots 0 and 1 therefore hold an
// equal pair, and one drag between them merges to level 2.
Layout TwoLevelOnes() {
  Layout l;
  l.hebing[0] = 0;
  l.hebing[1] = 0;
  return l;
}

/// Game time until `pred` holds, at most `limit` seconds.
template <class Pred>
double TimeUntil(BoostWorld& w, Pred pred, double limit = 10.0) {
  // The clock is read once per frame, so the result is exact only to a frame. A predicate that
  // already holds gives 0. On a timeout the result is about `limit` and nothing fails here, so
  // callers have to check the time or the state themselves.
  const double t0 = w.world().time();
  while (!pred() && w.world().time() - t0 < limit) w.play().Frames(1);
  return w.world().time() - t0;
}

TEST(UnlockNotice, AFirstMergeShowsItsLevelForTwoAndAHalfSecondsAndRaisesTheUnlockedMax) {
  BoostWorld w(TwoLevelOnes());
  PlayUI* ui = PlayUI::_instance;
  ASSERT_EQ(PlayDatas::nUnlockMaxTowerIndex, 0);
  // Two level 1 towers merge into level 2, which is index 1. That is why the notice reads 2 while
  // the unlocked maximum reads 1.
  w.play().Drag("slot:0", "slot:1");
  const double shownAt = w.world().time();
  ASSERT_EQ(ui->noticeLevel(), 2);
  EXPECT_EQ(ui->sprUnlockTowerShow->spriteName(), "2");
  EXPECT_EQ(PlayDatas::nUnlockMaxTowerIndex, 1);
  EXPECT_FALSE(PlayDatas::bIsOpenUI);                                      // not modal
  EXPECT_LT(ui->objUnlockTowerParent->transform()->localScale().x, 0.9f);  // still growing
  w.play().Run(1.0f);
  EXPECT_FLOAT_EQ(ui->objUnlockTowerParent->transform()->localScale().x, 1.0f);
  // The one second already run counts too, because the length is measured from `shownAt` and not
  // from this call.
  TimeUntil(w, [&] { return ui->noticeLevel() == 0; });
  EXPECT_NEAR(w.world().time() - shownAt, 2.5, 0.05);
  EXPECT_FALSE(ui->objUnlockTowerParent->activeSelf());

  // Level 2 again: no notice, nothing changes.
  HebingParent::_instance->CreateRandomTower(0);
  // The merged tower stays in slot 1, so the two new level 1 towers stand in slots 0 and 2, the
  // pair dragged below. Their merge makes level 2 a second time.
  HebingParent::_instance->CreateRandomTower(0);
  w.play().Run(0.6f);
  w.play().Drag("slot:0", "slot:2");
  EXPECT_EQ(ui->noticeLevel(), 0);
  EXPECT_EQ(PlayDatas::nUnlockMaxTowerIndex, 1);
}

TEST(UnlockNotice, ASecondUnlockRestartsTheNoticeWithNoStaleCallbacks) {
  BoostWorld w;
  PlayUI* ui = PlayUI::_instance;
  ui->CheckAndShowUnlockTower(2);
  w.play().Run(1.8f);  // in the stay of the first notice, its shrink already set up
  ui->CheckAndShowUnlockTower(3);
  const double again = w.world().time();
  EXPECT_EQ(ui->noticeLevel(), 3);
  EXPECT_EQ(ui->sprUnlockTowerShow->spriteName(), "3");
  // The first notice had 0.7 s left (2.5 - 1.8) when the second began. If its shrink or its end
  // were still pending, the level would drop to 0 after about 0.7 s instead of the full 2.5 s.
  TimeUntil(w, [&] { return ui->noticeLevel() == 0; });
  EXPECT_NEAR(w.world().time() - again, 2.5, 0.05);
}

TEST(UnlockNotice, TheUnlockedMaxIsTheEndOfTheUnbrokenRun) {
  BoostWorld w;
  MyDataManager* d = MyDataManager::_instance;
  // Opens indexes 0 to 48. The call for level 50 adds index 49, so the run has no hole and ends at
  // 49.
  for (int i = 0; i < 49; ++i) d->SetTowerLockState(i, true);
  PlayUI::_instance->CheckAndShowUnlockTower(50);
  EXPECT_EQ(PlayDatas::nUnlockMaxTowerIndex, 49);

  // A second world starts from fresh locks, and the manager is fetched again so that the unlock
  // goes to the current one.
  BoostWorld gap;
  d = MyDataManager::_instance;
  d->SetTowerLockState(1, true);
  PlayUI::_instance->CheckAndShowUnlockTower(4);  // index 2 still locked: the run ends at 1
  EXPECT_EQ(PlayDatas::nUnlockMaxTowerIndex, 1);
}

// Holds the unlocked maximum to set and the expected lowest and highest index for each kind of
// box. All are indexes, so a tower of level 5 counts as 4.
struct RangeCase {
  int u;
  int smallLo, smallHi, advertLo, advertHi;  // level indexes drawn, inclusive
};
class RandomTowers : public ::testing::TestWithParam<RangeCase> {};

// The empty board fills in slot order, which tells the sources apart: slots 0 to 2 come from
// OnGetBox1 and Create1RndTower, slots 3 to 6 from GetRandomBox4. Eight seeds give 24 small draws
// and 32 advert draws, enough to meet both ends of each range.
TEST_P(RandomTowers, BoxesDrawFromBelowTheHighestUnlockedLevel) {
  const RangeCase c = GetParam();
  std::set<int> small, advert;
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    BoostWorld w({}, seed);
    // Set directly, without opening the locks, since the draws are expected to depend on this
    // maximum.
    PlayDatas::nUnlockMaxTowerIndex = c.u;
    PlayUI::_instance->OnGetBox1();
    PlayUI::_instance->Create1RndTower();
    PlayUI::_instance->GetRandomBox4();
    for (int s = 0; s < 7; ++s) {
      const int level = w.play().SlotLevel(s);
      ASSERT_GT(level, 0) << s;
      (s < 3 ? small : advert).insert(level - 1);
    }
  }
  // The sets are ordered, so their first and last elements are the lowest and highest index drawn.
  EXPECT_EQ(*small.begin(), c.smallLo);
  EXPECT_EQ(*small.rbegin(), c.smallHi);
  EXPECT_EQ(*advert.begin(), c.advertLo);
  EXPECT_EQ(*advert.rbegin(), c.advertHi);
  // The size check also rules out a hole inside the advert range: for 2 to 4 there must be three
  // different indexes. The small range is checked only at its ends.
  EXPECT_EQ(static_cast<int>(advert.size()), c.advertHi - c.advertLo + 1);
}

// The rows fit small draws from 12 to 7 below the maximum and advert draws from 8 to 6 below it,
// with negative indexes raised to 0. For 49 that gives 37 to 42 and 41 to 43. For 7 the small
// range shrinks to 0 alone and the advert range to 0 and 1.
INSTANTIATE_TEST_SUITE_P(UnlockedMax, RandomTowers,
                         ::testing::Values(RangeCase{6, 0, 0, 0, 0}, RangeCase{7, 0, 0, 0, 1},
                                           RangeCase{10, 0, 3, 2, 4}, RangeCase{49, 37, 42, 41, 43}),
                         testsupport::NamedBy([](const RangeCase& c) { return "unlocked " + std::to_string(c.u); }));

TEST(BoxPopup, WithoutAnAdvertTheFourTowerButtonIsGreyAndTheFreeButtonGivesTwo) {
  BoostWorld w;
  PlayUI* ui = PlayUI::_instance;
  HebingParent::_instance->CreateTowerBox4();
  w.play().Run(0.6f);
  w.play().Tap("slot:0");
  ASSERT_STREQ(ui->OpenPopup(), "box");
  EXPECT_TRUE(PlayDatas::bIsOpenUI);
  const PopupKind& box = *PopupRegistry::Find("box");
  const PlayUI::PopupParts& parts = ui->Parts(box);
  EXPECT_EQ(parts.advertBack->color, ui->ADSNotReady);
  EXPECT_EQ(parts.advertIcon->color, ui->ADSNotReady);
  // With the collider off a tap cannot reach the button, so the next step calls its press function
  // directly.
  EXPECT_FALSE(parts.advert->GetComponent<UIBoxCollider>()->enabled());
  // The advert choice, pressed anyway (or with an advert that vanished), keeps the box.
  box.advert.press(*ui, box);
  EXPECT_STREQ(ui->OpenPopup(), "box");
  w.TapUI("popup/box/free");
  EXPECT_EQ(ui->OpenPopup(), nullptr);
  EXPECT_FALSE(PlayDatas::bIsOpenUI);
  EXPECT_GT(w.play().SlotLevel(0), 0);
  EXPECT_GT(w.play().SlotLevel(1), 0);
  // The box gives up slot 0 to the first tower and the second goes to slot 1. An empty slot 2
  // shows that no more than two were made.
  EXPECT_EQ(w.play().SlotLevel(2), 0);
}

TEST(Popups, NoTouchReachesTheBoardUnderAnOpenPopup) {
  BoostWorld w(TwoLevelOnes());
  PlayUI* ui = PlayUI::_instance;
  ui->SetRandomBox();
  // Each gesture below would leave a trace if it got through: a purchase lowers the money, a merge
  // changes slots 0 and 1, and a placement fills base 2.
  const int64_t money = PlayDatas::lAllMoney;
  w.play().Tap("buy");
  w.play().Drag("slot:0", "slot:1");
  w.play().Drag("slot:0", "base:2");
  EXPECT_EQ(PlayDatas::lAllMoney, money);
  EXPECT_EQ(w.play().SlotLevel(0), 1);
  EXPECT_EQ(w.play().SlotLevel(1), 1);
  EXPECT_EQ(w.play().BaseLevel(2), 0);

  // Closing one popup keeps the board blocked under the other.
  ui->ShowDoublePowerParentADSUI();
  w.TapUI("popup/power/close");
  EXPECT_STREQ(ui->OpenPopup(), "box");
  EXPECT_TRUE(PlayDatas::bIsOpenUI);
  w.play().Tap("buy");
  EXPECT_EQ(PlayDatas::lAllMoney, money);
  w.TapUI("popup/box/free");
  EXPECT_FALSE(PlayDatas::bIsOpenUI);
  w.play().Tap("buy");
  // This last purchase is the control. It shows that the money was enough all along, so the
  // earlier taps failed because of the popup and not because of the price.
  EXPECT_LT(PlayDatas::lAllMoney, money);
}

TEST(ChancePopup, ItsAdvertButtonWithNoAdvertAndItsBackButtonBothPlaceTheTowerPaidFor) {
  for (const char* button : {"popup/chance/ads", "popup/chance/back"}) {
    BoostWorld w;
    PlayUI* ui = PlayUI::_instance;
    // These two fields stand in for a purchase under way: a tower of index 3 meant for slot 0. The
    // popup shows levels, so index 3 appears as "4" and the upgrade as "5".
    PlayDatas::nChooseTowerIndex = 3;
    HebingParent::_instance->nChanceLevelHebingIndex = 0;
    ui->SetChanceLevelUI(3);
    ASSERT_STREQ(ui->OpenPopup(), "chance");
    EXPECT_EQ(ui->sprNowTower->spriteName(), "4");
    EXPECT_EQ(ui->sprUpLevelTower->spriteName(), "5");
    EXPECT_TRUE(PlayDatas::bIsOpenUI);
    w.TapUI(button);
    EXPECT_EQ(ui->OpenPopup(), nullptr) << button;
    EXPECT_FALSE(PlayDatas::bIsOpenUI) << button;
    // Level 4 is the tower without the upgrade. Both buttons must deliver it, or the player would
    // lose what was bought.
    EXPECT_EQ(w.play().SlotLevel(0), 4) << button;
  }
}

TEST(BoostOffers, TheAdvertButtonLengthensTheBoostAndCloseKeepsItsNormalTime) {
  for (bool accept : {true, false}) {
    BoostWorld w;
    DoublePowerPrg* p = DoublePowerPrg::_instance;
    // The bar takes `fPrgTime` to fill, and the extra 0.2 s makes sure it is ready, since the tap
    // has to start the boost.
    w.play().Run(p->fPrgTime + 0.2f);
    w.play().Tap("bar:power");
    ASSERT_EQ(p->state(), DoublePowerPrg::State::Running);
    EXPECT_EQ(PlayUI::_instance->OpenPopup(), nullptr);  // no advert ready: not offered
    PlayUI::_instance->ShowDoublePowerParentADSUI();
    w.TapUI(accept ? "popup/power/ads" : "popup/power/close");
    EXPECT_FALSE(PlayDatas::bIsOpenUI);
    // The check falls 0.3 s after the normal end of the boost. A lengthened boost is still running
    // then, while a declined one has gone back to filling.
    w.play().Run(p->fDoublePowerTime + 0.3f);
    EXPECT_EQ(p->state(), accept ? DoublePowerPrg::State::Running : DoublePowerPrg::State::Filling);
  }
}

// An offer still open when its boost ends would lengthen nothing: accepting it would drain the bar
// that is filling again (power) or leave a bar that is filling but boosting (speed).
TEST(BoostOffers, AnOfferLeftOpenClosesWhenItsBoostEnds) {
  for (bool speed : {false, true}) {
    BoostWorld w;
    PlayUI* ui = PlayUI::_instance;
    float boostSeconds = 0.0f;
    if (speed) {
      // Fifty kills fill the speed bar at once, whereas the power bar below needs its filling time
      // to pass.
      DoubleSpeedPrg::_instance->AddPrg(50);
      w.play().Tap("bar:speed");
      ASSERT_EQ(DoubleSpeedPrg::_instance->state(), DoubleSpeedPrg::State::Running);
      ui->ShowDoubleSpeedParentADSUI();
      boostSeconds = DoubleSpeedPrg::_instance->fDoubleSpeedTime;
    } else {
      w.play().Run(DoublePowerPrg::_instance->fPrgTime + 0.2f);
      w.play().Tap("bar:power");
      ASSERT_EQ(DoublePowerPrg::_instance->state(), DoublePowerPrg::State::Running);
      ui->ShowDoublePowerParentADSUI();
      boostSeconds = DoublePowerPrg::_instance->fDoublePowerTime;
    }
    ASSERT_STREQ(ui->OpenPopup(), speed ? "speed" : "power");
    // The offer opened as the boost began, so this stops one second before the end. The 1.3 s that
    // follow go 0.3 s past it, and the popup has to close between the two checks.
    w.play().Run(boostSeconds - 1.0f);
    EXPECT_STREQ(ui->OpenPopup(), speed ? "speed" : "power") << "open for as long as the boost runs";
    w.play().Run(1.3f);
    EXPECT_EQ(ui->OpenPopup(), nullptr) << (speed ? "speed" : "power");
    EXPECT_FALSE(PlayDatas::bIsOpenUI);
    EXPECT_FALSE(PlayDatas::bIsDoublePower);
    EXPECT_FALSE(PlayDatas::bIsDoubleSpeed);
    if (speed) EXPECT_EQ(DoubleSpeedPrg::_instance->state(), DoubleSpeedPrg::State::Filling);
    else EXPECT_EQ(DoublePowerPrg::_instance->state(), DoublePowerPrg::State::Filling);
  }
}

TEST(BoostOffers, TheFiveFoldOfferNeedsAnAdvertAndTheMoneyStillRuns) {
  BoostWorld w;
  // The fivefold money and its offer are separate: the effect sets its flag even though no popup
  // opens.
  Map::_instance->PlayFiveMoneyEFX();
  EXPECT_TRUE(PlayDatas::bIsFiveMoney);
  EXPECT_EQ(PlayUI::_instance->OpenPopup(), nullptr);
  EXPECT_FALSE(PlayDatas::bIsOpenUI);
}

TEST(CoinPopup, OffersOneOrTwoCoinsAndEitherChoiceRestartsTheSpeedBar) {
  std::set<int64_t> offered;
  for (uint64_t seed = 1; seed <= 16; ++seed) {
    BoostWorld w({}, seed * 7919);
    PlayUI* ui = PlayUI::_instance;
    // Makes the kill count and the bar non-zero, so that their return to 0 after the choice can be
    // seen.
    DoubleSpeedPrg::_instance->AddPrg(10);
    ASSERT_GT(PlayDatas::lDestoryEnemyNum, 0);
    ui->OfferCoinPopup();
    ASSERT_STREQ(ui->OpenPopup(), "coin");
    offered.insert(ui->lCoin);
    EXPECT_EQ(ui->lblCoin1->text(), std::to_string(ui->lCoin));
    EXPECT_EQ(ui->lblCoinx2->text(), std::to_string(2 * ui->lCoin));
    EXPECT_FALSE(ui->Parts("coin")->advert->GetComponent<UIBoxCollider>()->enabled());
    const int64_t coins = MyDataManager::_instance->GetCoin();
    const int64_t earned = CombatStats::coinsEarned;
    // This is a copy of the whole tally, taken before the tap. Afterwards the popup's own source
    // must have grown by `lCoin` and every other source must be unchanged.
    const auto bySource = CombatStats::coinsBySource;
    w.TapUI("popup/coin/one");
    EXPECT_EQ(MyDataManager::_instance->GetCoin(), coins + ui->lCoin);
    EXPECT_EQ(CombatStats::coinsEarned, earned + ui->lCoin) << "the reports' coin tally";
    const auto popup = static_cast<size_t>(CombatStats::CoinSource::Popup);
    for (size_t k = 0; k < bySource.size(); ++k)
      EXPECT_EQ(CombatStats::coinsBySource[k], bySource[k] + (k == popup ? ui->lCoin : 0)) << "source " << k;
    EXPECT_EQ(ui->OpenPopup(), nullptr);
    EXPECT_FALSE(PlayDatas::bIsOpenUI);
    EXPECT_EQ(PlayDatas::lDestoryEnemyNum, 0);
    EXPECT_FLOAT_EQ(DoubleSpeedPrg::_instance->fill(), 0.0f);
  }
  // Sixteen seeds have to produce both amounts at least once and no third one.
  EXPECT_EQ(offered, (std::set<int64_t>{1, 2}));
}

// The popup opens over a filling bar, but kills go on behind it and may fill the bar.
TEST(CoinPopup, ABarThatFilledBehindThePopupClosesItsButtonAndFillsAgain) {
  for (const char* choice : {"popup/coin/one", "popup/coin/two"}) {
    BoostWorld w;
    PlayUI* ui = PlayUI::_instance;
    DoubleSpeedPrg* s = DoubleSpeedPrg::_instance;
    ui->OfferCoinPopup();
    ASSERT_STREQ(ui->OpenPopup(), "coin");
    // Fills the bar while the popup is up, as kills behind it would. The choice then has to undo a
    // ready bar and not just a partly filled one.
    s->AddPrg(50);
    ASSERT_EQ(s->state(), DoubleSpeedPrg::State::Ready);
    // The doubled coins need an advert: without one the button is dead and the popup stays.
    if (std::string(choice) == "popup/coin/two") ui->GetX2Coin();
    else w.TapUI(choice);
    ASSERT_EQ(ui->OpenPopup(), nullptr) << choice;
    EXPECT_EQ(s->state(), DoubleSpeedPrg::State::Filling) << choice;
    EXPECT_FLOAT_EQ(s->fill(), 0.0f) << choice;
    EXPECT_EQ(PlayDatas::lDestoryEnemyNum, 0) << choice;
    EXPECT_FALSE(PlayDatas::bStopDestoryEnemyNumAdd) << choice << ": kills count again";
    // The closed button takes no tap: no boost starts from an empty bar.
    w.play().Tap("bar:speed");
    EXPECT_FALSE(PlayDatas::bIsDoubleSpeed) << choice;
    EXPECT_EQ(s->state(), DoubleSpeedPrg::State::Filling) << choice;
  }
}

TEST(CoinPopup, IsNotOfferedOverAFullSpeedBarOrAnotherScreen) {
  BoostWorld w;
  PlayUI* ui = PlayUI::_instance;
  // A full bar is the first reason to hold the offer back. The second world tests the other
  // reason, a box popup already open, which must stay on top.
  DoubleSpeedPrg::_instance->AddPrg(50);
  ui->OfferCoinPopup();
  EXPECT_EQ(ui->OpenPopup(), nullptr);
  BoostWorld v;
  PlayUI::_instance->SetRandomBox();
  PlayUI::_instance->OfferCoinPopup();
  EXPECT_STREQ(PlayUI::_instance->OpenPopup(), "box");
}

TEST(CoinPopup, ComesDueAtEachIntervalOfPlay) {
  BoostWorld w;
  PlayUI* ui = PlayUI::_instance;
  const double every = ui->fCoinPopupEvery;
  ASSERT_GT(every, 0.0);
  const auto shown = [&] { return ui->OpenPopup() != nullptr; };
  // The limit of two intervals ends the wait if the offer never comes, and the check on the time
  // then fails.
  EXPECT_NEAR(TimeUntil(w, shown, 2.0 * every), every, 0.05);
  ASSERT_STREQ(ui->OpenPopup(), "coin");
  // Answered at once, the next offer keeps the schedule of play time.
  w.TapUI("popup/coin/one");
  const double answeredAt = w.world().time();
  ASSERT_EQ(ui->OpenPopup(), nullptr);
  const double next = TimeUntil(w, shown, 2.0 * every);
  EXPECT_STREQ(ui->OpenPopup(), "coin");
  // `next` counts from the answer, so adding `answeredAt` gives the play time of the second offer.
  // It is due at two intervals from the start, however long the first stayed open.
  EXPECT_NEAR(answeredAt + next, 2.0 * every, 0.05);
}

TEST(CanBuyTowerUI, StartsHiddenAndOnlyTakesItsText) {
  BoostWorld w;
  CanBuyTowerUI* c = CanBuyTowerUI::_instance;
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(c->gameObject->activeSelf());
  // Setting the text must not open the panel, so it is still hidden afterwards.
  c->ShowTowerLevels("12, 13");
  EXPECT_EQ(c->lblShowTowerLevels->text(), "12, 13");
  EXPECT_FALSE(c->gameObject->activeSelf());
}

}  // namespace
