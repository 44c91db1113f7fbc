// The first-run tutorial in the whole play scene: the two free towers, the timeline of its steps after
// the second tap, the save flag, and what a later start, a full board and an open screen change.

#include <gtest/gtest.h>

#include <vector>

#include "core/ModalScreen.h"
#include "core/PlayDatas.h"
#include "core/UITarget.h"
#include "platform/headless/MemorySaveStore.h"
#include "engine/ui.h"
#include "save/MyDataManager.h"
#include "screens/GameGuide.h"
#include "support/PlayWorld.h"

namespace {

using testsupport::PlayWorld;

/// A store of a first start: the tutorial has not been done.
MemorySaveStore& Fresh(MemorySaveStore& store) {
  store.SaveBool("Guide", false);
  return store;
}

int64_t Level1Price() { return MyDataManager::_instance->GetLstBuyTowerMoney(0); }
bool GuideShown() { return UITarget::Locate("guide").where == UITarget::Where::Visible; }
float HandAlpha() { return GameGuide::_instance->sprHand->finalAlpha(); }
Vector3 HandPos() { return GameGuide::_instance->objHand->transform()->localPosition(); }

/// Runs until `t` seconds of game time after `t0`.
void RunUntil(PlayWorld& p, double t0, double t) {
  while (p.world().time() + 1e-6 < t0 + t) p.Frames(1);
}

TEST(GameGuide, FirstStepHoldsTheBoardAndGivesTwoFreeTowers) {
  MemorySaveStore store;
  PlayWorld p(Fresh(store));
  ASSERT_NE(GameGuide::_instance, nullptr);
  EXPECT_EQ(GameGuide::_instance->step(), 1);
  EXPECT_TRUE(PlayDatas::bIsOpenUI);
  ASSERT_TRUE(GuideShown());
  const int64_t money = PlayDatas::lAllMoney;
  const int64_t price = Level1Price();
  ASSERT_EQ(price, 100);

  // The board's own buy button does nothing while the tutorial holds the board.
  p.input().Tap(p.Screen("buy"));
  p.Settle();
  EXPECT_EQ(p.SlotLevel(0), 0);
  EXPECT_EQ(PlayDatas::lAllMoney, money);

  // Each tap: one level-1 tower on the first free slot, the level-1 price up a tenth, no money taken.
  const struct {
    std::vector<int> slots;
    int64_t price;
    int step;
  } after[] = {{{1, 0, 0}, 110, 1}, {{1, 1, 0}, 121, 2}};
  for (const auto& a : after) {
    p.Tap("guide");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p.SlotLevel(i), a.slots[static_cast<size_t>(i)]) << "slot " << i;
    EXPECT_EQ(Level1Price(), a.price);
    EXPECT_EQ(PlayDatas::lAllMoney, money);
    EXPECT_EQ(GameGuide::_instance->step(), a.step);
  }
  // The button is gone and the board is the player's.
  EXPECT_FALSE(GuideShown());
  EXPECT_FALSE(PlayDatas::bIsOpenUI);
  EXPECT_EQ(GameGuide::_instance->nBuyTowerCount, 2);
  // A third press (by the program: the button is hidden) is ignored.
  GameGuide::_instance->OnBuyTower(nullptr);
  EXPECT_EQ(p.SlotLevel(2), 0);
  EXPECT_EQ(Level1Price(), 121);
  // The prices are the player's from now on: the board's button charges the raised price.
  p.Tap("buy");
  EXPECT_EQ(p.SlotLevel(2), 1);
  EXPECT_EQ(PlayDatas::lAllMoney, money - 121);
}

TEST(GameGuide, StepsFollowTheTimelineAndTheFlagIsWrittenAtTheEnd) {
  MemorySaveStore store;
  PlayWorld p(Fresh(store));
  p.Tap("guide");
  p.Tap("guide");
  // The second tap's click ran during the settle frames; step 2 began then.
  ASSERT_EQ(GameGuide::_instance->step(), 2);
  const double t0 = p.world().time() - 2.0 / 60.0;
  const Vector3 start = HandPos();

  // Step 2: the hand slides from the first free tower onto the second for 1 s, then fades by 1.5 s.
  RunUntil(p, t0, 0.5);
  EXPECT_GT(HandPos().x, start.x);
  EXPECT_GT(HandAlpha(), 0.95f);
  RunUntil(p, t0, 1.6);
  EXPECT_LT(HandAlpha(), 0.05f);

  const struct {
    double before, after;
    int stepBefore, stepAfter;
  } switches[] = {{1.75, 1.85, 2, 3}, {6.75, 6.85, 3, 4}};
  for (const auto& s : switches) {
    RunUntil(p, t0, s.before);
    EXPECT_EQ(GameGuide::_instance->step(), s.stepBefore) << "at " << s.before;
    RunUntil(p, t0, s.after);
    EXPECT_EQ(GameGuide::_instance->step(), s.stepAfter) << "at " << s.after;
    if (s.stepAfter == 3) EXPECT_GT(HandAlpha(), 0.95f);
  }
  // Step 3 points from the merge slots (low on the screen) up to a firing base.
  RunUntil(p, t0, 2.8);
  EXPECT_GT(HandPos().y, start.y + 100.0f);
  // Step 4: the enlarged hand over the lanes, whole until 7.8 s, fading out by 10.8 s.
  RunUntil(p, t0, 7.5);
  EXPECT_FLOAT_EQ(GameGuide::_instance->objHand->transform()->localScale().x, 1.5f);
  EXPECT_GT(HandPos().y, 0.0f);
  EXPECT_GT(HandAlpha(), 0.95f);
  RunUntil(p, t0, 9.3);
  EXPECT_NEAR(HandAlpha(), 0.5f, 0.05f);

  RunUntil(p, t0, 11.75);
  EXPECT_FALSE(store.LoadBool("Guide", true)) << "written before 11.8 s";
  EXPECT_EQ(GameGuide::_instance->step(), 4);
  RunUntil(p, t0, 11.85);
  EXPECT_TRUE(store.LoadBool("Guide", false));
  EXPECT_EQ(GameGuide::_instance->step(), 0);
  EXPECT_FALSE(GameGuide::_instance->gameObject->activeSelf());
}

TEST(GameGuide, ASecondStartShowsNothingAndLeavesTheBoardFree) {
  MemorySaveStore store;
  {
    PlayWorld p(Fresh(store));
    p.Tap("guide");
    p.Tap("guide");
    p.Run(12.0f);
    ASSERT_TRUE(store.LoadBool("Guide", false));
    p.Quit();
  }
  PlayWorld again(store);
  EXPECT_EQ(GameGuide::_instance->step(), 0);
  EXPECT_FALSE(GameGuide::_instance->gameObject->activeInHierarchy());
  EXPECT_FALSE(GuideShown());
  EXPECT_FALSE(PlayDatas::bIsOpenUI);
  // The two free towers were saved at the quit; the board's button buys at the raised price.
  EXPECT_EQ(again.SlotLevel(0), 1);
  EXPECT_EQ(again.SlotLevel(1), 1);
  const int64_t money = PlayDatas::lAllMoney;
  again.Tap("buy");
  EXPECT_EQ(again.SlotLevel(2), 1);
  EXPECT_EQ(PlayDatas::lAllMoney, money - 121);
}

TEST(GameGuide, QuittingBeforeTheEndStartsItAgainWithTwoMoreFreeTowers) {
  MemorySaveStore store;
  {
    PlayWorld p(Fresh(store));
    p.Tap("guide");
    p.Tap("guide");
    p.Run(5.0f);
    p.Quit();
  }
  EXPECT_FALSE(store.LoadBool("Guide", true));
  PlayWorld again(store);
  EXPECT_EQ(GameGuide::_instance->step(), 1);
  EXPECT_TRUE(PlayDatas::bIsOpenUI);
  again.Tap("guide");
  again.Tap("guide");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(again.SlotLevel(i), 1) << "slot " << i;
  // 100 -> 110 -> 121 before the quit, -> 133 -> 146 now.
  EXPECT_EQ(Level1Price(), 146);
}

TEST(GameGuide, OnAFullBoardTheTapsStillCountAndNothingIsPlaced) {
  MemorySaveStore store;
  store.SaveIntList("HebingTowerIndex", std::vector<int32_t>(10, 4));
  PlayWorld p(Fresh(store));
  p.Tap("guide");
  p.Tap("guide");
  EXPECT_EQ(GameGuide::_instance->step(), 2);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(p.SlotLevel(i), 5);
  EXPECT_EQ(Level1Price(), 100);
  EXPECT_FALSE(PlayDatas::bIsOpenUI);
}

TEST(GameGuide, StepThreeLeavesTheBoardHeldUnderAnOpenScreen) {
  MemorySaveStore store;
  PlayWorld p(Fresh(store));
  p.Tap("guide");
  p.Tap("guide");
  // The player opens a screen (a stand-in for the menu) during step 2.
  GameObject* menu = p.world().CreateGameObject("Menu");
  menu->AddComponent<ModalScreen>();
  ModalScreen::BlockBoard();
  p.Run(2.0f);
  ASSERT_EQ(GameGuide::_instance->step(), 3);
  EXPECT_TRUE(PlayDatas::bIsOpenUI);
  // The hand, drawn above every screen, gives way to the open one.
  EXPECT_LT(HandAlpha(), 0.01f);
  // Closing it frees the board: no other screen is shown, the tutorial's first step is long gone.
  menu->SetActive(false);
  ModalScreen::ReleaseBoard(menu);
  EXPECT_FALSE(PlayDatas::bIsOpenUI);
  p.Frames(1);
  EXPECT_GT(HandAlpha(), 0.95f);
}

TEST(GameGuide, TheFirstStepIsAModalScreen) {
  MemorySaveStore store;
  PlayWorld p(Fresh(store));
  EXPECT_TRUE(ModalScreen::AnyShown());
  // Another screen closing during step 1 leaves the board held.
  ModalScreen::ReleaseBoard();
  EXPECT_TRUE(PlayDatas::bIsOpenUI);
  // The veil takes touches anywhere on the screen, so nothing under it reacts.
  EXPECT_TRUE(UICamera::HitTest(p.Screen("slot:4")) != nullptr);
}

}  // namespace
