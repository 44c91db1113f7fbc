// The main menu played through touches: what the tower list shows for each unlock height, coin and
// advert purchases, the enemy level and its prices and bands, the three upgrade tracks, the settings
// switches and what survives a restart, opening and closing with the back button and the back key.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/BuyButtonView.h"
#include "board/HebingRect.h"
#include "combat/Map.h"
#include "combat/Tower.h"
#include "core/PlayDatas.h"
#include "core/UITarget.h"
#include "effects/BGLight.h"
#include "engine/audio.h"
#include "engine/render.h"
#include "engine/text3d.h"
#include "engine/ui.h"
#include "save/MyDataManager.h"
#include "screens/MenuUI.h"
#include "support/MenuWorld.h"

using testsupport::MenuWorld;

namespace {

// The position in the result is the level index. Names are compared instead of enum values so that
// a failed check prints something readable.
std::vector<std::string> Rows(const MenuUI& m) {
  std::vector<std::string> v;
  for (MenuUI::Row r : m.rowsShown()) v.push_back(MenuUI::RowName(r));
  return v;
}

// Looks at the parents too, so a widget that is switched on inside a hidden tab does not count as
// shown. A null pointer counts as not shown.
bool Shown(const GameObject* g) { return g && g->activeInHierarchy(); }

// Greyed means that the collider is there but disabled; a button without a collider is not
// reported as greyed.
bool Greyed(const GameObject* button) {
  const auto* c = button->GetComponent<UIBoxCollider>();
  return c && !c->enabled();
}

// Takes a shown level (1 and up, not an index) and looks at the ten board slots only, so towers
// standing on the bases are not counted.
int TowersOnBoard(MenuWorld& w, int level) {
  int n = 0;
  for (int i = 0; i < 10; ++i) n += w.play().SlotLevel(i) == level;
  return n;
}

}  // namespace

// --- the tower list -------------------------------------------------------------------------------

struct RowCase {
  // The highest unlocked level index, from 0 to 49.
  int h;
  std::vector<std::pair<int, std::string>> expect;  // level index -> row
};

class MenuRows : public ::testing::TestWithParam<RowCase> {};

// The rule behind the cases: rows up to h - 5 can be chosen, h - 4 is sold for an advert, h - 3
// and h - 2 for coins, and everything above is locked. Row 0 can be chosen at every height. The
// loop at the end also checks that each row shows its own widget and none of the other three.
TEST_P(MenuRows, FollowTheHighestUnlockedLevel) {
  const RowCase& c = GetParam();
  MenuWorld w;
  // Unlock fills the save before Start loads it; the same order holds for the other seeding calls
  // in these tests.
  w.Unlock(c.h);
  w.Start();
  w.Open();
  const MenuUI& m = w.menu();
  const std::vector<std::string> rows = Rows(m);
  for (const auto& [k, row] : c.expect)
    EXPECT_EQ(rows[static_cast<size_t>(k)], row) << "level index " << k << ", h " << c.h;
  // Everything above h is locked, and what each row shows is the widget that is on.
  for (int k = 0; k < 50; ++k) {
    const size_t i = static_cast<size_t>(k);
    // Being locked and being above h are different things. Rows h - 1 and h carry the lock too,
    // but they keep their price and a coloured icon; only rows above h show "None" and a black
    // icon.
    if (k > c.h) {
      EXPECT_EQ(rows[i], "lock") << k;
      EXPECT_EQ(m.lblNeedMoney[i]->text(), "None") << k;
      EXPECT_EQ(m.sprTowerIcon[i]->color.r, 0.0f) << k;
    } else {
      EXPECT_NE(m.lblNeedMoney[i]->text(), "None") << k;
      EXPECT_EQ(m.sprTowerIcon[i]->color.r, 1.0f) << k;
    }
    EXPECT_EQ(Shown(m.objLock[i]), rows[i] == "lock") << k;
    EXPECT_EQ(Shown(m.btnChooseTower[i]), rows[i] == "choose") << k;
    EXPECT_EQ(Shown(m.btnCoinBuyTower[i]), rows[i] == "coin") << k;
    EXPECT_EQ(Shown(m.btnADSBuyTower[i]), rows[i] == "ads") << k;
  }
}

// The small heights test where the bands run into row 0: at h = 3 the coin row h - 3 would be row
// 0, which stays "choose", so only row 1 is left for coins. h = 5 is the first height with an
// advert row, and h = 49 is the end of the list.
INSTANTIATE_TEST_SUITE_P(
    UnlockHeights, MenuRows,
    ::testing::Values(
        RowCase{0, {{0, "choose"}, {1, "lock"}}}, RowCase{2, {{0, "choose"}, {1, "lock"}, {2, "lock"}}},
        RowCase{3, {{0, "choose"}, {1, "coin"}, {2, "lock"}, {3, "lock"}}},
        RowCase{4, {{0, "choose"}, {1, "coin"}, {2, "coin"}, {3, "lock"}, {4, "lock"}}},
        RowCase{5, {{0, "choose"}, {1, "ads"}, {2, "coin"}, {3, "coin"}, {4, "lock"}, {5, "lock"}, {6, "lock"}}},
        RowCase{49,
                {{0, "choose"}, {44, "choose"}, {45, "ads"}, {46, "coin"}, {47, "coin"}, {48, "lock"}, {49, "lock"}}}),
    [](const ::testing::TestParamInfo<RowCase>& i) { return "h" + std::to_string(i.param.h); });

TEST(Menu, OpensOnTheTowerTabBlocksTheBoardAndClosesWithBackButtonOrKey) {
  MenuWorld w;
  w.Start();
  w.Open();
  EXPECT_EQ(w.menu().tabShown(), MenuUI::Tab::Tower);
  EXPECT_TRUE(PlayDatas::bIsOpenUI);
  ASSERT_TRUE(w.Tap("menu/tab/settings"));
  EXPECT_EQ(w.menu().tabShown(), MenuUI::Tab::Setting);
  ASSERT_TRUE(w.Tap("menu/back"));
  // A closed menu has no tab. The flag tested next is what tells the rest of the game that a
  // screen is open, so it has to be cleared together with the tab.
  EXPECT_EQ(w.menu().tabShown(), MenuUI::Tab::None);
  EXPECT_FALSE(PlayDatas::bIsOpenUI);

  // The next opening starts on the tower tab again; the back key closes the menu and asks nothing.
  w.Open();
  ASSERT_TRUE(w.Tap("menu/tab/user"));
  w.Open();  // the board ignores the touch while the menu is open
  EXPECT_EQ(w.menu().tabShown(), MenuUI::Tab::User);
  w.Back();
  EXPECT_FALSE(w.menu().gameObject->activeSelf());
  EXPECT_FALSE(PlayDatas::bIsOpenUI);
  // The lookup must find the dialog while it is inactive; the same pointer then serves for the
  // check that it stayed closed and, at the end, for the check that it opened.
  GameObject* exit = w.play().world().Find("UI Root/ExitGameUI");
  ASSERT_TRUE(exit);
  EXPECT_FALSE(exit->activeSelf());
  w.Open();
  EXPECT_EQ(w.menu().tabShown(), MenuUI::Tab::Tower);
  w.Back();
  // From the play field the back key asks whether to quit.
  w.Back();
  EXPECT_TRUE(exit->activeSelf());
}

TEST(Menu, ChosenLevelDrivesTheBuyButtonAndSurvivesARestart) {
  MenuWorld w;
  w.Unlock(49);
  w.Start();
  w.Open();
  ASSERT_TRUE(w.Tap("menu/choose/45"));  // far down the list: scrolled into view first
  // The target names the shown level 45, the stored choice is the index 44.
  EXPECT_EQ(PlayDatas::nChooseTowerIndex, 44);
  EXPECT_TRUE(w.menu().togChoose[44]->value());
  // The toggles work as a group: switching one on has to switch the previous one off.
  EXPECT_FALSE(w.menu().togChoose[0]->value());
  ASSERT_TRUE(w.Tap("menu/choose/2"));  // and back up
  EXPECT_EQ(PlayDatas::nChooseTowerIndex, 1);
  w.Restart();
  EXPECT_EQ(PlayDatas::nChooseTowerIndex, 1);
  w.Open();
  EXPECT_TRUE(w.menu().togChoose[1]->value());
  EXPECT_FALSE(w.menu().togChoose[44]->value());
}

TEST(Menu, OnlyTheChosenRowSaysChosen) {
  MenuWorld w;
  w.Unlock(49);
  w.Start();
  w.Open();
  // Returns the indices of the rows that say "Chosen" and checks on the way that every other row
  // says "Choose". Comparing the result with a one-element list therefore rules out a second
  // chosen row as well as a missing one.
  auto captions = [&w] {
    std::vector<int> chosen;
    for (size_t i = 0; i < w.menu().lblChoose.size(); ++i)
      if (w.menu().lblChoose[i]->text() == "Chosen") chosen.push_back(static_cast<int>(i));
      else EXPECT_EQ(w.menu().lblChoose[i]->text(), "Choose") << i;
    return chosen;
  };
  EXPECT_EQ(captions(), std::vector<int>{0});
  ASSERT_TRUE(w.Tap("menu/choose/12"));
  EXPECT_EQ(captions(), std::vector<int>{11});
}

/// The chosen row lies wholly inside the list's window when the menu opens.
struct ScrollCase {
  const char* name;
  int chosen;
  bool listAtTop;  // the row shows from the top, so the list is not scrolled
};

class MenuOpensOnTheChosenRow : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(MenuOpensOnTheChosenRow, AndTheRowIsWhollyInView) {
  const ScrollCase& c = GetParam();
  MenuWorld w;
  // With every level unlocked, indices 0 to 44 can be chosen, which covers all the cases; the
  // chosen index itself goes straight into the store before the start.
  w.Unlock(49);
  w.store.SaveInt("ChooseTowerIndex", c.chosen);
  w.Start();
  // The last visit left the list scrolled away from the chosen row: to its end for a row near the
  // top, to its top for the others.
  w.Open();
  // The distance is far longer than the list, so the scroll stops at its end. Starting from the
  // wrong place makes sure that the next opening has to move the list itself.
  if (c.listAtTop) w.menu().pnlTowerList->Scroll({0.0f, 100000.0f});
  else w.menu().pnlTowerList->ResetScroll();
  ASSERT_TRUE(w.Tap("menu/back"));
  w.Open();
  const MenuUI& m = w.menu();
  // Both rectangles are in the same UI coordinates with y growing upwards, so yMin is the lower
  // edge. A row that touches the edge of the window still counts as inside.
  const UIRect clip = m.pnlTowerList->clipRectInUI();
  const UIRect row = m.btnChooseTower[static_cast<size_t>(c.chosen)]->GetComponent<UIWidget>()->uiRect();
  EXPECT_GE(row.yMin, clip.yMin) << "the chosen row is cut off below";
  EXPECT_LE(row.yMax, clip.yMax) << "the chosen row is cut off above";
  EXPECT_EQ(UITarget::Locate("menu/choose/" + std::to_string(c.chosen + 1)).where, UITarget::Where::Visible);
  const UIRect first = m.btnChooseTower[0]->GetComponent<UIWidget>()->uiRect();
  // When the list is scrolled, the top of the first row lies above the window; when the chosen row
  // fits without scrolling, the list must stay at its top.
  EXPECT_EQ(first.yMax <= clip.yMax, c.listAtTop) << "the first row " << (c.listAtTop ? "scrolled away" : "stays");
}

INSTANTIATE_TEST_SUITE_P(Rows, MenuOpensOnTheChosenRow,
                         ::testing::Values(ScrollCase{"First", 0, true}, ScrollCase{"Second", 1, true},
                                           ScrollCase{"Middle", 24, false}, ScrollCase{"NearTheEnd", 44, false}),
                         [](const ::testing::TestParamInfo<ScrollCase>& i) { return std::string(i.param.name); });

/// A tap on a lock says how that level is had; h is the highest unlocked level index.
struct LockCase {
  const char* name;
  int h;
  int level;  // shown level, 1-50
  const char* says;
};

class MenuLockedRowTap : public ::testing::TestWithParam<LockCase> {};

// The tap on a lock must only inform, so the choice, the coins and the board are all compared with
// their starting state, and the notice has to be gone after three seconds.
TEST_P(MenuLockedRowTap, SaysWhichTowersToMerge) {
  const LockCase& c = GetParam();
  MenuWorld w;
  w.Unlock(c.h);
  w.Coins(50);
  w.Start();
  w.Open();
  EXPECT_EQ(w.menu().noticeShown(), "");
  ASSERT_TRUE(w.Tap("menu/lock/" + std::to_string(c.level)));
  EXPECT_EQ(w.menu().noticeShown(), c.says);
  // Nothing is bought, chosen or paid.
  EXPECT_EQ(PlayDatas::nChooseTowerIndex, 0);
  EXPECT_EQ(w.StoredCoins(), 50);
  EXPECT_EQ(TowersOnBoard(w, c.level), 0);
  w.play().Run(3.0f);
  EXPECT_EQ(w.menu().noticeShown(), "");
}

// The wording depends on whether the level was ever reached. With h = 5, level 7 is index 6, above
// h, and is "to unlock"; levels 6 and 5 are indices 5 and 4, already unlocked but not for sale, so
// two towers merge "to get one".
INSTANTIATE_TEST_SUITE_P(Locks, MenuLockedRowTap,
                         ::testing::Values(LockCase{"NewPlayerLevel2", 0, 2, "Merge two level 1 towers to unlock"},
                                           LockCase{"NextLockedLevel", 5, 7, "Merge two level 6 towers to unlock"},
                                           LockCase{"FarLockedLevel", 5, 50, "Merge two level 49 towers to unlock"},
                                           LockCase{"HighestUnlocked", 5, 6, "Merge two level 5 towers to get one"},
                                           LockCase{"BelowHighestUnlocked", 5, 5,
                                                    "Merge two level 4 towers to get one"}),
                         [](const ::testing::TestParamInfo<LockCase>& i) { return std::string(i.param.name); });

TEST(Menu, LockCaptionsTellLockedLevelsFromMergeOnlyOnes) {
  MenuWorld w;
  w.Unlock(5);
  w.Start();
  w.Open();
  // Indices 4 and 5 are unlocked with h = 5 and only lack a way to be bought; index 6 is the first
  // that is still locked.
  EXPECT_EQ(w.menu().lblLock[4]->text(), "Merge only");
  EXPECT_EQ(w.menu().lblLock[5]->text(), "Merge only");
  EXPECT_EQ(w.menu().lblLock[6]->text(), "Merge to unlock");
  EXPECT_EQ(w.menu().lblLock[49]->text(), "Merge to unlock");
}

TEST(Menu, CoinPurchasesRaiseTheLevelsCoinPriceByTwo) {
  MenuWorld w;
  // h = 3 is the lowest height at which level 2 (index 1) is a coin row.
  w.Unlock(3);
  w.Coins(50);
  w.Start();
  w.Open();
  // Three purchases cost 7 + 9 + 11 = 27, which leaves 23 of the 50 coins, and the next price is
  // 13.
  for (int price : {7, 9, 11}) {
    const int64_t before = w.StoredCoins();
    ASSERT_TRUE(w.Tap("menu/coinbuy/2"));
    EXPECT_EQ(w.StoredCoins(), before - price);
  }
  EXPECT_EQ(TowersOnBoard(w, 2), 3);
  EXPECT_EQ(w.menu().lblBuyTowerNeedCoin[1]->text(), "13");
  EXPECT_EQ(w.menu().lblCoin->text(), "23");
  // The raised price is kept in memory and written by the save-all.
  w.Restart();
  EXPECT_EQ(MyDataManager::_instance->GetLstBuyTowerCoin(1), 13);
}

// The coins are written at once: the tower and its raised price must not wait for the next save-all.
TEST(Menu, ACoinPurchaseSurvivesAKillWhole) {
  MenuWorld w;
  w.Unlock(3);
  w.Coins(27);
  w.Start();
  w.Open();
  ASSERT_TRUE(w.Tap("menu/coinbuy/2"));
  ASSERT_EQ(w.StoredCoins(), 20);
  // Kill ends the game without the save-all that Restart goes through, so whatever is found
  // afterwards was written by the purchase itself: the coins (27 - 7 = 20), the tower in slot 0
  // and the raised price 9.
  w.Kill();
  EXPECT_EQ(w.StoredCoins(), 20);
  EXPECT_EQ(TowersOnBoard(w, 2), 1);
  EXPECT_EQ(w.play().SlotLevel(0), 2);
  EXPECT_EQ(MyDataManager::_instance->GetLstBuyTowerCoin(1), 9);
}

TEST(Menu, ExactCoinsBuyOneCoinLessFlashes) {
  // 7 is the first price of level 2. With exactly that much the purchase goes through and leaves
  // 0; with 6 nothing changes except that the coin display flashes.
  for (int64_t coins : {7, 6}) {
    MenuWorld w;
    w.Unlock(3);
    w.Coins(coins);
    w.Start();
    w.Open();
    ASSERT_TRUE(w.Tap("menu/coinbuy/2"));
    const bool bought = coins == 7;
    EXPECT_EQ(w.StoredCoins(), bought ? 0 : 6) << coins;
    EXPECT_EQ(TowersOnBoard(w, 2), bought ? 1 : 0) << coins;
    EXPECT_EQ(MyDataManager::_instance->GetLstBuyTowerCoin(1), bought ? 9 : 7) << coins;
    EXPECT_EQ(w.menu().twCoinColor->isPlaying(), !bought) << coins;
  }
}

TEST(Menu, CoinPurchaseOnAFullBoardTakesNothingAndSaysSo) {
  MenuWorld w;
  w.Unlock(3);
  w.Coins(50);
  w.FillBoard();
  w.Start();
  w.Open();
  ASSERT_TRUE(w.Tap("menu/coinbuy/2"));
  EXPECT_EQ(w.StoredCoins(), 50);
  // A refused purchase must not raise the price either, neither the stored one nor the one on the
  // label.
  EXPECT_EQ(MyDataManager::_instance->GetLstBuyTowerCoin(1), 7);
  EXPECT_EQ(w.menu().lblBuyTowerNeedCoin[1]->text(), "7");
  EXPECT_EQ(TowersOnBoard(w, 1), 10);
  EXPECT_TRUE(w.menu().boardFullShown());
  // The notice goes by itself.
  w.play().Run(3.0f);
  EXPECT_FALSE(w.menu().boardFullShown());
}

TEST(Menu, AdvertButtonIsGreyedAndDeadWithoutAnAdvert) {
  MenuWorld w;
  w.Unlock(5);
  w.Start();
  w.Open();
  // With h = 5 the advert row is index 1, level 2. This world has no advert ready, so the button
  // is visible but greyed.
  GameObject* ads = w.menu().btnADSBuyTower[1];
  ASSERT_TRUE(Shown(ads));
  EXPECT_TRUE(Greyed(ads));
  EXPECT_EQ(w.menu().sprADSBG[1]->color, w.menu().colorADSNotReadyBG);
  // Click calls the button directly and so gets past the disabled collider; the purchase has to
  // refuse by itself, not only because the touch is blocked.
  UIButton::Get(ads)->Click();  // a tap that still arrives
  w.play().Settle();
  EXPECT_EQ(TowersOnBoard(w, 2), 0);
}

// --- the enemy level --------------------------------------------------------------------------------

TEST(Menu, EnemyLevelUpsCostTwoMoreEachChangeBandAndStopAtThirty) {
  MenuWorld w;
  w.Coins(1000);
  w.Start();
  w.Open();
  MenuUI& m = w.menu();
  ASSERT_TRUE(w.Tap("menu/tab/user"));
  EXPECT_EQ(m.lblLevel->text(), "0");
  EXPECT_EQ(m.lblNeedCoin->text(), "2");
  EXPECT_TRUE(Greyed(m.btnDowngrade));
  // Bands are six levels wide, picked by (level - 1) / 6: levels 1 to 6 give 0, 7 gives 1, 13
  // gives 2, 19 gives 3, and 25 to 30 give 4. The entries must stay sorted by level, because the
  // loop walks through them once with a single index.
  const std::pair<int, const char*> bands[] = {{1, "Lv1-9"},    {6, "Lv1-9"},    {7, "Lv10-19"}, {13, "Lv20-29"},
                                               {19, "Lv30-39"}, {25, "Lv40-50"}, {30, "Lv40-50"}};
  size_t next = 0;
  for (int level = 1; level <= 30; ++level) {
    const int64_t before = w.StoredCoins();
    ASSERT_TRUE(w.Tap("menu/levelup"));
    // Level n costs 2 + 2 * (n - 1) = 2n coins. All thirty together cost 2 + 4 + ... + 60 = 930.
    EXPECT_EQ(w.StoredCoins(), before - (2 + 2 * (level - 1))) << level;
    EXPECT_EQ(MyDataManager::_instance->GetEnemyLevel(), level);
    EXPECT_EQ(PlayDatas::lEnemyLevel, level);
    if (next < std::size(bands) && bands[next].first == level) {
      EXPECT_EQ(m.sprLevelIcon->spriteName(), bands[next].second) << level;
      EXPECT_EQ(m.psLevelUp->textureSheetAnimation.sprites.front(), m.sprLevel[static_cast<size_t>((level - 1) / 6)]);
      ++next;
    }
    // Level 30 is left out because its label reads "30 (Max)" right after the purchase.
    if (level < 30) EXPECT_EQ(m.lblLevel->text(), std::to_string(level));
  }
  EXPECT_EQ(w.StoredCoins(), 1000 - 930);
  EXPECT_EQ(m.lblLevel->text(), "30 (Max)");
  EXPECT_EQ(m.lblNeedCoin->text(), "none");
  EXPECT_TRUE(Greyed(m.btnUpgrade));
  EXPECT_FALSE(Greyed(m.btnDowngrade));
  // The effect plays and goes after 1.55 s.
  EXPECT_TRUE(m.psLevelUp->gameObject->activeSelf());
  w.play().Run(1.6f);
  EXPECT_FALSE(m.psLevelUp->gameObject->activeSelf());
  // A tap that still arrives changes nothing; reopening shows the plain level and the stored price.
  UIButton::Get(m.btnUpgrade)->Click();
  EXPECT_EQ(MyDataManager::_instance->GetEnemyLevel(), 30);
  ASSERT_TRUE(w.Tap("menu/back"));
  w.Open();
  EXPECT_EQ(m.lblLevel->text(), "30");
  // The stored price keeps following 2 + 2 * level beyond the cap, 62 at level 30, although
  // nothing can be bought for it.
  EXPECT_EQ(m.lblNeedCoin->text(), "62");

  // The advert's reward lowers the level and the next price, never below 2.
  m.DowngradeLevel();
  EXPECT_EQ(m.lblLevel->text(), "29");
  EXPECT_EQ(m.lblNeedCoin->text(), "60");
  EXPECT_FALSE(Greyed(m.btnUpgrade));
  EXPECT_EQ(MyDataManager::_instance->GetLevelUpNeedCoin(), 60);
}

TEST(Menu, EnemyLevelUpWithoutEnoughCoinsDoesNothing) {
  MenuWorld w;
  w.Coins(1);
  w.Start();
  w.Open();
  ASSERT_TRUE(w.Tap("menu/tab/user"));
  ASSERT_TRUE(w.Tap("menu/levelup"));
  EXPECT_EQ(w.StoredCoins(), 1);
  EXPECT_EQ(MyDataManager::_instance->GetEnemyLevel(), 0);
  // Unlike the coin purchases and the upgrade tracks, a refused level-up does not flash the coin
  // display.
  EXPECT_FALSE(w.menu().twCoinColor->isPlaying());
}

TEST(Menu, LevelDownRewardAtLevelZeroKeepsZeroAndPriceTwo) {
  MenuWorld w;
  w.Start();
  w.Open();
  // The greyed button keeps players from getting here at level 0, but the reward has its own lower
  // limits: level 0 and price 2.
  w.menu().DowngradeLevel();
  EXPECT_EQ(MyDataManager::_instance->GetEnemyLevel(), 0);
  EXPECT_EQ(MyDataManager::_instance->GetLevelUpNeedCoin(), 2);
  EXPECT_EQ(w.menu().lblLevel->text(), "0");
}

// --- the upgrade tracks -----------------------------------------------------------------------------

struct TrackCase {
  const char* target;
  // The label text before the percentage, sign included; the test appends step times level and a
  // percent sign.
  const char* prefix;
  int step;   // percent per level in the label
  int index;  // in the dump's upgrades
};

class MenuTracks : public ::testing::TestWithParam<TrackCase> {};

TEST_P(MenuTracks, PricesLabelsAndTheCapOfTwentyFive) {
  const TrackCase& c = GetParam();
  MenuWorld w;
  // The 25 levels cost 5 + 10 + ... + 125 = 1625 coins. The 3 extra coins must be left at the end,
  // which shows that no step took too much.
  w.Coins(1625 + 3);
  w.Start();
  w.Open();
  ASSERT_TRUE(w.Tap("menu/tab/user"));
  MenuUI& m = w.menu();
  // These arrays follow the order power, speed, offer, the same as the dump's upgrades, so one
  // index picks the matching label, price, button and badge.
  UILabel* labels[3] = {m.lblPowerAdd, m.lblSpeedAdd, m.lblOfferMinus};
  UILabel* prices[3] = {m.lblPowerNeedCoin, m.lblSpeedNeedCoin, m.lblOfferNeedCoin};
  GameObject* buttons[3] = {m.btnPowerUp, m.btnSpeedUp, m.btnOfferUp};
  GameObject* badges[3] = {m.objPowerNeedCoin, m.objSpeedNeedCoin, m.objOfferNeedCoin};
  const size_t i = static_cast<size_t>(c.index);
  EXPECT_EQ(labels[i]->text(), std::string(c.prefix) + "0%");
  EXPECT_EQ(prices[i]->text(), "5");
  for (int n = 1; n <= 25; ++n) {
    const int64_t before = w.StoredCoins();
    ASSERT_TRUE(w.Tap(c.target));
    EXPECT_EQ(w.StoredCoins(), before - (5 * (n - 1) + 5)) << n;
    EXPECT_EQ(labels[i]->text(), std::string(c.prefix) + std::to_string(c.step * n) + "%") << n;
    // After the 25th purchase there is no next price, and the label says "Max" instead.
    if (n < 25) EXPECT_EQ(prices[i]->text(), std::to_string(5 * n + 5)) << n;
  }
  EXPECT_EQ(w.StoredCoins(), 3);
  EXPECT_EQ(prices[i]->text(), "Max");
  EXPECT_TRUE(Greyed(buttons[i]));
  EXPECT_FALSE(Shown(badges[i]));
  const int32_t levels[3] = {PlayDatas::nPowerUpLevel, PlayDatas::nSpeedUpLevel, PlayDatas::nOfferUpLevel};
  EXPECT_EQ(levels[i], 25);
  // Reopened after a restart, the track still reads the same and stays greyed.
  w.Restart();
  w.Open();
  ASSERT_TRUE(w.Tap("menu/tab/user"));
  // Restart builds the game anew, so the menu and its widgets are fetched again and the pointers
  // from before are not used any more.
  MenuUI& m2 = w.menu();
  UILabel* labels2[3] = {m2.lblPowerAdd, m2.lblSpeedAdd, m2.lblOfferMinus};
  UILabel* prices2[3] = {m2.lblPowerNeedCoin, m2.lblSpeedNeedCoin, m2.lblOfferNeedCoin};
  GameObject* buttons2[3] = {m2.btnPowerUp, m2.btnSpeedUp, m2.btnOfferUp};
  EXPECT_EQ(labels2[i]->text(), std::string(c.prefix) + std::to_string(c.step * 25) + "%");
  EXPECT_EQ(prices2[i]->text(), "Max");
  EXPECT_TRUE(Greyed(buttons2[i]));
}

// Adding 5 to the target skips "menu/", because a slash is not allowed in a test name; the cases
// are called power, speed and offer.
INSTANTIATE_TEST_SUITE_P(Tracks, MenuTracks,
                         ::testing::Values(TrackCase{"menu/power", "Power +", 20, 0},
                                           TrackCase{"menu/speed", "Speed +", 2, 1},
                                           TrackCase{"menu/offer", "Offer -", 2, 2}),
                         [](const ::testing::TestParamInfo<TrackCase>& i) { return std::string(i.param.target + 5); });

TEST(Menu, UpgradeWithoutEnoughCoinsFlashesAndExactCoinsBuy) {
  MenuWorld w;
  w.Coins(4);
  w.Start();
  w.Open();
  ASSERT_TRUE(w.Tap("menu/tab/user"));
  ASSERT_TRUE(w.Tap("menu/power"));
  EXPECT_EQ(w.StoredCoins(), 4);
  EXPECT_EQ(PlayDatas::nPowerUpLevel, 0);
  EXPECT_TRUE(w.menu().twCoinColor->isPlaying());
  w.play().Run(1.0f);
  // 4 + 1 = 5 is exactly the first price. The second level then costs 10.
  MyDataManager::_instance->AddCoin(1);
  ASSERT_TRUE(w.Tap("menu/power"));
  EXPECT_EQ(w.StoredCoins(), 0);
  EXPECT_EQ(w.menu().lblPowerNeedCoin->text(), "10");
  EXPECT_EQ(w.menu().lblPowerAdd->text(), "Power +20%");
}

TEST(Menu, OneOfferLevelTurnsAStoredPriceOfHundredIntoNinetyEight) {
  MenuWorld w;
  w.Coins(5);
  w.Start();
  BuyButtonView* buy = BuyButtonView::_instance;
  ASSERT_TRUE(buy);
  // The caption is brought up to date by hand before each check, so the test does not depend on
  // when the button refreshes itself.
  buy->Refresh();
  EXPECT_EQ(buy->lblCaption->text(), "BUY $100");
  w.Open();
  ASSERT_TRUE(w.Tap("menu/tab/user"));
  ASSERT_TRUE(w.Tap("menu/offer"));
  EXPECT_FLOAT_EQ(PlayDatas::fOffer, 0.98f);
  buy->Refresh();
  EXPECT_EQ(buy->lblCaption->text(), "BUY $98");
  // The price getter already includes the offer: 100 * 0.98 = 98. The buy button and the menu's
  // list have to show the same amount.
  EXPECT_EQ(MyDataManager::_instance->GetLstBuyTowerMoney(0), 98);
  ASSERT_TRUE(w.Tap("menu/back"));
  w.Open();
  EXPECT_EQ(w.menu().lblNeedMoney[0]->text(), "$98");
}

TEST(Menu, PowerAndSpeedUpgradesReachTowersAlreadyOnTheBases) {
  MenuWorld w;
  w.Coins(10);
  // The first entry puts a tower of level index 0 on base 0 during the start, so it exists before
  // any upgrade is bought.
  w.store.SaveIntList("DizuoTowerIndex", {0, -1, -1, -1, -1});
  w.Start();
  HebingRect* base = w.play().Base(0);
  ASSERT_TRUE(base && base->tranInTower);
  const Tower* t = base->tranInTower->GetComponent<Tower>();
  ASSERT_TRUE(t);
  // Copies of the values before the upgrade. The tower itself is not replaced, so the same pointer
  // shows the new values afterwards.
  const int64_t power = t->lBaseBulletPower;
  const float interval = t->fShootSpeed;
  w.Open();
  ASSERT_TRUE(w.Tap("menu/tab/user"));
  ASSERT_TRUE(w.Tap("menu/power"));
  ASSERT_TRUE(w.Tap("menu/speed"));
  EXPECT_EQ(t->lBaseBulletPower, Tower::UpgradedPower(0, 1));
  EXPECT_GT(t->lBaseBulletPower, power);
  // The field holds the time between two shots, so a faster tower has a smaller value.
  EXPECT_LT(t->fShootSpeed, interval);
}

// --- settings --------------------------------------------------------------------------------------

TEST(Menu, SoundAndShadowSwitchesActAtOnceAndSurviveARestart) {
  MenuWorld w;
  w.Start();
  w.Open();
  MenuUI& m = w.menu();
  ASSERT_TRUE(w.Tap("menu/tab/settings"));
  EXPECT_TRUE(Shown(m.objVOn));
  ASSERT_TRUE(w.Tap("menu/volume"));
  EXPECT_FALSE(PlayDatas::bIsVolume);
  EXPECT_FALSE(MyDataManager::_instance->bVolume);
  EXPECT_EQ(static_cast<float>(AudioListener::volume), 0.0f);
  EXPECT_TRUE(Shown(m.objVOff));
  EXPECT_FALSE(Shown(m.objVOn));
  ASSERT_TRUE(w.Tap("menu/shadow"));
  EXPECT_FALSE(PlayDatas::bIsShadow);
  EXPECT_EQ(BGLight::_instance->light->shadows, LightShadows::None);
  EXPECT_TRUE(Shown(m.objSOff));

  w.Restart();
  // The menu has not been opened since the restart: the stored switches must take effect during
  // loading, not only when the settings tab shows them.
  EXPECT_FALSE(PlayDatas::bIsVolume);
  EXPECT_FALSE(PlayDatas::bIsShadow);
  EXPECT_EQ(static_cast<float>(AudioListener::volume), 0.0f);
  EXPECT_EQ(BGLight::_instance->light->shadows, LightShadows::None);
  w.Open();
  ASSERT_TRUE(w.Tap("menu/tab/settings"));
  EXPECT_TRUE(Shown(w.menu().objVOff));
  EXPECT_TRUE(Shown(w.menu().objSOff));
  // Switching back on has to restore full volume and hard shadows, not just clear the stored
  // flags.
  ASSERT_TRUE(w.Tap("menu/volume"));
  ASSERT_TRUE(w.Tap("menu/shadow"));
  EXPECT_TRUE(PlayDatas::bIsVolume);
  EXPECT_EQ(static_cast<float>(AudioListener::volume), 1.0f);
  EXPECT_EQ(BGLight::_instance->light->shadows, LightShadows::Hard);
  EXPECT_TRUE(Shown(w.menu().objVOn));
}

TEST(Menu, WidgetsOfAHiddenTabCannotBeTouched) {
  MenuWorld w;
  w.Start();
  // Hidden covers both a closed menu and a widget on a tab that is not in front; the tower tab is
  // the one in front after opening.
  EXPECT_EQ(UITarget::Locate("menu/back").where, UITarget::Where::Hidden);
  w.Open();
  EXPECT_EQ(UITarget::Locate("menu/levelup").where, UITarget::Where::Hidden);
  EXPECT_EQ(UITarget::Locate("menu/choose/1").where, UITarget::Where::Visible);
}
