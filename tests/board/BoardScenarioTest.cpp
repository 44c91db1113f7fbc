// Whole-board scenarios on the real play scene, driven only through touches.

#include <gtest/gtest.h>

#include <vector>

#include "board/HebingParent.h"
#include "board/HebingRect.h"
#include "board/PickTower.h"
#include "combat/Tower.h"
#include "core/EventsMgr.h"
#include "core/PlayDatas.h"
#include "core/PoolNames.h"
#include "core/PoolsManager.h"
#include "engine/pool.h"
#include "save/MyDataManager.h"
#include "support/PlayWorld.h"

using testsupport::PlayWorld;

namespace {

constexpr float kMergeSeconds = 1.3f;  // clash 0.6 s, growth 0.5 s, and a margin

// A layout of n places with no tower on them, -1 being the entry for an empty place.
std::vector<int32_t> Empty(size_t n) { return std::vector<int32_t>(n, -1); }

// The store belongs to the fixture, not to the world, so a second PlayWorld in the same test
// starts from whatever the first one saved. Saved lists hold tower indices counted from 0, while
// SlotLevel and BaseLevel count levels from 1: index 2 is level 3. In the lists -1 is an empty
// place, but a SlotLevel of 0 is an empty slot and -1 is a box.
class BoardScenarioTest : public ::testing::Test {
 protected:
  /// A layout stored before the game starts, as an earlier run would have left it.
  void Store(const std::vector<int32_t>& hebing, const std::vector<int32_t>& dizuo, int64_t money = 5000) {
    // Has to run before the PlayWorld is built, since the world takes its layout and money from
    // the store when it starts.
    store.SaveIntList("HebingTowerIndex", hebing);
    store.SaveIntList("DizuoTowerIndex", dizuo);
    store.SaveLong("Money", money);
  }
  // Reads the manager's list in memory, not the store, so it shows what has been recorded so far
  // even if nothing has been written out. It needs a running PlayWorld.
  std::vector<int32_t> SavedHebing() const { return MyDataManager::_instance->lstNHebingTowerIndex; }
  std::vector<int32_t> SavedDizuo() const { return MyDataManager::_instance->lstNDizuoTowerIndex; }
  int64_t Price(int level) const { return MyDataManager::_instance->GetLstBuyTowerMoney(level); }
  // Gives null for a missing place as well as for one without a tower.
  Tower* TowerOn(HebingRect* place) const {
    return place && place->tranInTower ? place->tranInTower->GetComponent<Tower>() : nullptr;
  }

  MemorySaveStore store;
};

TEST_F(BoardScenarioTest, PurchasesFillTheFirstFreeSlotAndRaiseThePriceByATenth) {
  PlayWorld w(store);
  ASSERT_EQ(PlayDatas::lAllMoney, 5000);
  // Each price is the one before plus a tenth, in whole coins: 121 becomes 133 rather than 133.1,
  // and 133 becomes 146. The four purchases cost 464 and leave 4536.
  const int64_t prices[] = {100, 110, 121, 133};
  int64_t money = 5000;
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(Price(0), prices[i]);
    w.Tap("buy");
    money -= prices[i];
    EXPECT_EQ(PlayDatas::lAllMoney, money) << "purchase " << i;
    EXPECT_EQ(w.SlotLevel(i), 1);
    EXPECT_EQ(SavedHebing()[static_cast<size_t>(i)], 0);
  }
  EXPECT_EQ(Price(0), 146);
  EXPECT_EQ(w.SlotLevel(4), 0);
  // The appear animation ends at merge-board scale.
  w.Run(0.6f);
  EXPECT_NEAR(w.Slot(0)->tranInTower->transform()->localScale().x, 0.8f, 1e-4f);
}

TEST_F(BoardScenarioTest, MoneyEqualToThePriceIsEnoughAndLessChangesNothing) {
  // Exactly the first price, so the first purchase empties the purse and the second finds 0
  // against a price of 110.
  Store(Empty(10), Empty(5), 100);
  PlayWorld w(store);
  w.Tap("buy");
  EXPECT_EQ(PlayDatas::lAllMoney, 0);
  EXPECT_EQ(w.SlotLevel(0), 1);
  w.Tap("buy");
  EXPECT_EQ(PlayDatas::lAllMoney, 0);
  EXPECT_EQ(w.SlotLevel(1), 0);
  // One rise only: the refused purchase must not raise the price again.
  EXPECT_EQ(Price(0), 110);
}

TEST_F(BoardScenarioTest, AFullBoardRefusesTheMoneyPurchaseAndSaysSo) {
  // Ten slots all holding index 2, which is level 3, so no slot is free for a new tower.
  Store(std::vector<int32_t>(10, 2), Empty(5));
  PlayWorld w(store);
  GameObject* notice = w.world().FindObject([](GameObject* g) { return g->name == "PlayBoardFull"; });
  ASSERT_NE(notice, nullptr);
  EXPECT_FALSE(notice->activeInHierarchy());
  const int64_t price = Price(0);
  w.Tap("buy");
  EXPECT_EQ(PlayDatas::lAllMoney, 5000) << "nothing is paid for a tower that finds no slot";
  EXPECT_EQ(Price(0), price);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(w.SlotLevel(i), 3);
  EXPECT_TRUE(notice->activeInHierarchy());
  // The notice goes by itself, and a freed slot takes the next purchase at the same price.
  w.Run(3.0f);
  EXPECT_FALSE(notice->activeInHierarchy());
  // Moving a tower to a base frees slot 0 without changing the money, so the next purchase has
  // only the tower's price to take.
  w.Drag("slot:0", "base:0");
  w.Tap("buy");
  EXPECT_EQ(PlayDatas::lAllMoney, 5000 - price);
  EXPECT_EQ(w.SlotLevel(0), 1);
  EXPECT_FALSE(notice->activeInHierarchy());
}

TEST_F(BoardScenarioTest, OnePressBuysOnce) {
  PlayWorld w(store);
  w.input().Press(w.Screen("buy"));
  // The press is held over several frames, so a button that acted on every frame of the touch
  // would fill slot 1 too.
  w.Frames(10);
  w.input().Release(w.Screen("buy"));
  w.Settle();
  EXPECT_EQ(w.SlotLevel(0), 1);
  EXPECT_EQ(w.SlotLevel(1), 0);
}

TEST_F(BoardScenarioTest, MergingTwoEqualTowersOnASlotMakesTheNextLevelAfterTheClash) {
  PlayWorld w(store);
  w.Tap("buy");
  w.Tap("buy");
  w.Drag("slot:0", "slot:1");
  EXPECT_EQ(w.SlotLevel(0), 0);
  EXPECT_EQ(w.SlotLevel(1), 2);
  // The result is recorded at the drop, before the clash has played: slot 0 is empty and slot 1
  // already holds index 1, which is level 2.
  EXPECT_EQ(SavedHebing()[0], -1);
  EXPECT_EQ(SavedHebing()[1], 1);
  EXPECT_TRUE(MyDataManager::_instance->lstBTowerLockState[1]);
  EXPECT_EQ(PlayDatas::nUnlockMaxTowerIndex, 1);
  // Mid-merge the place is busy: its hit volume is off and the new tower is still small.
  EXPECT_TRUE(w.Slot(1)->merging());
  // The level already reads 2 here although the tower has hardly begun to grow, so SlotLevel alone
  // does not tell whether a merge is over. merging() does.
  EXPECT_LT(w.Slot(1)->tranInTower->transform()->localScale().x, 0.1f);
  w.Drag("slot:1", "slot:4");  // cannot be picked while busy
  EXPECT_EQ(w.SlotLevel(1), 2);
  EXPECT_EQ(w.SlotLevel(4), 0);
  w.Run(kMergeSeconds);
  EXPECT_FALSE(w.Slot(1)->merging());
  EXPECT_NEAR(w.Slot(1)->tranInTower->transform()->localScale().x, 0.8f, 1e-3f);
  EXPECT_EQ(w.Slot(1)->tranInTower->name, PoolNames::Tower[1]);
  // The two clash copies went back to the pool: only the merged tower of level 2 is out.
  EXPECT_EQ(PoolsManager::POOL_OBJS->SpawnedCount(PoolNames::Tower[1]), 1);
  EXPECT_EQ(PoolsManager::POOL_OBJS->SpawnedCount(PoolNames::Tower[0]), 1);  // the display tower
}

TEST_F(BoardScenarioTest, MergeOntoABaseStartsShootingOnlyWhenTheGrowthEnds) {
  // Index 2 on slot 0 and on base 2, so two level 3 towers meet and give level 4, recorded as
  // index 3.
  Store({2, -1, -1, -1, -1, -1, -1, -1, -1, -1}, {-1, -1, 2, -1, -1});
  PlayWorld w(store);
  ASSERT_EQ(w.BaseLevel(2), 3);
  w.Drag("slot:0", "base:2");
  EXPECT_EQ(w.BaseLevel(2), 4);
  EXPECT_EQ(w.SlotLevel(0), 0);
  EXPECT_EQ(SavedHebing()[0], -1);
  EXPECT_EQ(SavedDizuo()[2], 3);
  Tower* t = TowerOn(w.Base(2));
  ASSERT_NE(t, nullptr);
  // The merged tower already stands on the base, but it must not look for targets until its growth
  // has ended.
  EXPECT_FALSE(t->bStartScanTarget);
  w.Run(kMergeSeconds);
  EXPECT_TRUE(t->bStartScanTarget);
  // Towers on a base end at scale 1.2, those on a slot at 0.8.
  EXPECT_NEAR(t->transform->localScale().x, 1.2f, 1e-3f);
}

TEST_F(BoardScenarioTest, MovingBetweenSlotsAndBasesRecordsBothPlacesAndSetsTheState) {
  PlayWorld w(store);
  w.Tap("buy");
  w.Drag("slot:0", "base:1");
  EXPECT_EQ(w.SlotLevel(0), 0);
  EXPECT_EQ(w.BaseLevel(1), 1);
  EXPECT_EQ(SavedHebing()[0], -1);
  EXPECT_EQ(SavedDizuo()[1], 0);
  // The same tower object travels with each move, so this pointer is also used to check its state
  // after it has gone back to a slot.
  Tower* t = TowerOn(w.Base(1));
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->bStartScanTarget);
  EXPECT_FLOAT_EQ(t->transform->localScale().x, 1.2f);
  // An occupied base plays the open effect and an empty one the none effect. Both are checked
  // because a move has to stop one as well as start the other.
  EXPECT_TRUE(w.Base(1)->psDizuoOpen->isPlaying());
  EXPECT_FALSE(w.Base(1)->psDizuoNone->isPlaying());

  w.Drag("base:1", "slot:7");
  EXPECT_EQ(w.BaseLevel(1), 0);
  EXPECT_EQ(w.SlotLevel(7), 1);
  EXPECT_EQ(SavedDizuo()[1], -1);
  EXPECT_EQ(SavedHebing()[7], 0);
  // Leaving the base must stop the search for targets and bring the scale back from 1.2 to 0.8.
  EXPECT_FALSE(t->bStartScanTarget);
  EXPECT_FLOAT_EQ(t->transform->localScale().x, 0.8f);
  EXPECT_TRUE(w.Base(1)->psDizuoNone->isPlaying());
}

TEST_F(BoardScenarioTest, DifferentLevelsSwapBetweenSlotAndBase) {
  // Level 5 on slot 0 and level 2 on base 3. The levels differ, so the drop exchanges the towers
  // instead of merging them.
  Store({4, -1, -1, -1, -1, -1, -1, -1, -1, -1}, {-1, -1, -1, 1, -1});
  PlayWorld w(store);
  w.Drag("slot:0", "base:3");
  EXPECT_EQ(w.SlotLevel(0), 2);
  EXPECT_EQ(w.BaseLevel(3), 5);
  EXPECT_EQ(SavedHebing()[0], 1);
  EXPECT_EQ(SavedDizuo()[3], 4);
  Tower* onBase = TowerOn(w.Base(3));
  Tower* onSlot = TowerOn(w.Slot(0));
  // Whether a tower shoots depends on where it stands now: the one that came to the base starts
  // and the one that left it stops.
  EXPECT_TRUE(onBase->bStartScanTarget);
  EXPECT_FALSE(onSlot->bStartScanTarget);
  EXPECT_NEAR(glm::distance(onSlot->transform->position(), w.Slot(0)->transform->position()), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::distance(onBase->transform->position(), w.Base(3)->transform->position()), 0.0f, 1e-4f);
}

TEST_F(BoardScenarioTest, TwoTopLevelTowersSwapInsteadOfMerging) {
  // Index 49 is level 50, the top level, so there is no next level to merge into.
  Store({49, 49, -1, -1, -1, -1, -1, -1, -1, -1}, Empty(5));
  PlayWorld w(store);
  // Both towers have the same level, so the levels look alike before and after. Only the object
  // pointers show that the towers changed places.
  GameObject* first = w.Slot(0)->tranInTower;
  GameObject* second = w.Slot(1)->tranInTower;
  w.Drag("slot:0", "slot:1");
  EXPECT_EQ(w.SlotLevel(0), 50);
  EXPECT_EQ(w.SlotLevel(1), 50);
  EXPECT_EQ(w.Slot(0)->tranInTower, second);
  EXPECT_EQ(w.Slot(1)->tranInTower, first);
  EXPECT_FALSE(w.Slot(1)->merging());
}

TEST_F(BoardScenarioTest, DropsThatFindNoPlaceSendTheTowerBackAndRecordNothing) {
  Store({3, -1, -1, -1, -1, -1, -1, -1, -1, -1}, {-1, 6, -1, -1, -1});
  PlayWorld w(store);
  // Taken before the drag, so the tower is compared with the place it left.
  const Vector3 home = w.Slot(0)->transform->position();
  // Off the board onto the open field.
  w.DragTo("slot:0", w.Screen("aim:-6,40"));
  EXPECT_EQ(w.SlotLevel(0), 4);
  EXPECT_NEAR(glm::distance(w.Slot(0)->tranInTower->transform()->position(), home), 0.0f, 1e-4f);
  EXPECT_EQ(SavedHebing()[0], 3);
  // A base tower dragged away and back keeps shooting.
  w.DragTo("base:1", w.Screen("aim:6,30"));
  EXPECT_EQ(w.BaseLevel(1), 7);
  EXPECT_TRUE(TowerOn(w.Base(1))->bStartScanTarget);
  EXPECT_FLOAT_EQ(TowerOn(w.Base(1))->transform->localScale().x, 1.2f);
  // After a failed drop nothing may stay picked up, or the next touch would begin with a tower
  // still in hand.
  EXPECT_EQ(PickTower::_instance->tapType, PickTower::TapType::Null);
}

TEST_F(BoardScenarioTest, PickingABaseTowerUpAndPuttingItBackKeepsOneStopSubscription) {
  Store(Empty(10), {4, -1, -1, -1, -1});
  PlayWorld w(store);
  EventsMgr* bus = EventsMgr::GetInstance();
  // The starting count already includes the tower standing on the base. Picking it up and putting
  // it back must leave the count unchanged: one handler too many means it subscribed twice, one
  // too few that it is no longer told to stop.
  const size_t withTower = bus->HandlerCount(eEventsKey::StopTower);
  w.Tap("base:0");                           // picked and dropped on its own place
  w.DragTo("base:0", w.Screen("aim:5,40"));  // sent back
  w.DragTo("base:0", w.Screen("aim:-5,40"));
  EXPECT_EQ(bus->HandlerCount(eEventsKey::StopTower), withTower);
  EXPECT_TRUE(TowerOn(w.Base(0))->bStartScanTarget);
  w.Drag("base:0", "slot:0");
  // Moving to a slot removes exactly the one subscription the tower had on its base.
  EXPECT_EQ(bus->HandlerCount(eEventsKey::StopTower), withTower - 1);
}

TEST_F(BoardScenarioTest, ATowerDroppedOnABoxGoesBackAndTheBoxStaysClosed) {
  PlayWorld w(store);
  w.Tap("buy");
  // The bought tower holds slot 0, so the box lands on slot 1, where SlotLevel reports it as -1.
  HebingParent::_instance->CreateTowerBox2();
  ASSERT_EQ(w.SlotLevel(1), -1);
  w.Run(0.6f);
  w.Drag("slot:0", "slot:1");
  EXPECT_EQ(w.SlotLevel(0), 1);
  EXPECT_EQ(w.SlotLevel(1), -1);
  EXPECT_EQ(SavedHebing()[1], -1);  // boxes are never recorded
}

TEST_F(BoardScenarioTest, TheBinTakesTheTowerAndTheRefundReachesTheCollector) {
  PlayWorld w(store);
  // The refund is carried by a drop taken from the pool. Without its template there is nothing to
  // deliver the money, so the test is skipped.
  if (!PoolsManager::POOL_OBJS->HasTemplate(PoolNames::MoneyMove)) GTEST_SKIP() << "no money drop in this build";
  w.Tap("buy");  // price 100, then 110
  const int64_t before = PlayDatas::lAllMoney;
  w.Drag("slot:0", "bin");
  EXPECT_EQ(w.SlotLevel(0), 0);
  EXPECT_EQ(SavedHebing()[0], -1);
  EXPECT_EQ(PoolsManager::POOL_OBJS->SpawnedCount(PoolNames::Tower[0]), 1);  // only the display tower
  EXPECT_EQ(PlayDatas::lAllMoney, before);                                   // paid when the drop arrives
  w.Run(3.0f);
  // The refund is a twentieth of the current price in whole coins: 110 / 20 is 5, so 4900 becomes
  // 4905.
  EXPECT_EQ(PlayDatas::lAllMoney, before + 110 / 20);
}

// Three runs share one store. The first ends with Quit, which saves it; the second changes the
// board and just goes away; the third must find the board as the first one left it.
TEST_F(BoardScenarioTest, TheLayoutComesBackAfterAQuitButNotAfterAKill) {
  {
    PlayWorld w(store);
    w.Tap("buy");
    w.Tap("buy");
    w.Tap("buy");
    w.Drag("slot:2", "base:4");
    w.Quit();
  }
  {
    PlayWorld w(store);
    EXPECT_EQ(w.SlotLevel(0), 1);
    EXPECT_EQ(w.SlotLevel(1), 1);
    EXPECT_EQ(w.SlotLevel(2), 0);
    EXPECT_EQ(w.BaseLevel(4), 1);
    Tower* t = TowerOn(w.Base(4));
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->bStartScanTarget);
    EXPECT_FALSE(w.Base(4)->psDizuoNone->isPlaying());
    EXPECT_TRUE(w.Base(0)->psDizuoNone->isPlaying());
    // Three purchases took the price from 100 over 110 and 121 to 133, so the price is kept along
    // with the layout.
    EXPECT_EQ(Price(0), 133);
    // This run ends without any notification: nothing of it reaches the store.
    w.Drag("slot:0", "slot:1");
    w.Tap("buy");
  }
  PlayWorld w(store);
  EXPECT_EQ(w.SlotLevel(0), 1);
  // Had the second run been saved, slot 1 would now hold the merged level 2 tower.
  EXPECT_EQ(w.SlotLevel(1), 1);
  EXPECT_EQ(w.SlotLevel(2), 0);
  EXPECT_EQ(Price(0), 133);
}

TEST_F(BoardScenarioTest, AimingByHandShowsTheMarkerAndEndsAtTheRelease) {
  PlayWorld w(store);
  PickTower* pick = PickTower::_instance;
  // A press on the open field, not on a tower or a button, starts the aiming. The two numbers in
  // the target name are the x and z of the point, as the checks on the direction show.
  w.input().Press(w.Screen("aim:0,30"));
  w.input().Move(w.Screen("aim:-4,40"));
  w.Frames(3);
  EXPECT_TRUE(PlayDatas::bIsShootDirection);
  EXPECT_TRUE(pick->objShowTarget->activeSelf());
  EXPECT_NEAR(PlayDatas::vecShootDirection.x, -4.0f, 0.05f);
  EXPECT_NEAR(PlayDatas::vecShootDirection.z, 40.0f, 0.05f);
  // Released at the point last aimed at, so it is the end of the touch that stops the aiming, not
  // a further move.
  w.input().Release(w.Screen("aim:-4,40"));
  w.Settle();
  EXPECT_FALSE(PlayDatas::bIsShootDirection);
  EXPECT_FALSE(pick->objShowTarget->activeSelf());
}

TEST_F(BoardScenarioTest, WithoutNetworkATouchActsOnNothing) {
  PlayWorld w(store, 1, /*online=*/false);
  w.Tap("buy");
  EXPECT_EQ(w.SlotLevel(0), 0);
  // The money is checked too, so a purchase that was paid for but placed no tower would also fail.
  EXPECT_EQ(PlayDatas::lAllMoney, 5000);
}

}  // namespace
