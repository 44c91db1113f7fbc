// The bot's decisions rest on the board, the places busy merging and whether the chosen tower is
// affordable: while none of them changes it does not look again, and the moment one does it acts.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Bot.h"
#include "app/GameSession.h"
#include "board/BoardTargets.h"
#include "core/GameRunManager.h"
#include "core/PlayDatas.h"
#include "engine/savestore.h"
#include "save/MyDataManager.h"
#include "screens/MenuUI.h"
#include "screens/PlayUI.h"
#include "scene/SceneData.h"
#include "support/TempDir.h"
#include "support/ScopedSwitch.h"

namespace {

TEST(BotTest, ATowerItCouldNotAffordIsBoughtOnTheFrameTheMoneyIsThere) {
  testsupport::TempDir dir("ml-bot");
  const testsupport::QuietStderr quiet;
  GameSession::Options o;
  o.assetsDir = FindAssetsDir("/proc/self/exe");
  o.saveDir = dir.path().string();
  o.network = "online";  // offline, the board answers every press with the network notice
  o.ads = "never";
  GameSession session(o);
  SaveStore& store = SaveStores::Current();
  store.SaveBool("Guide", true);
  // Nothing to merge or move: every level differs and every base outranks every slot; one slot is free.
  store.SaveIntList("DizuoTowerIndex", {9, 10, 11, 12, 13});
  store.SaveIntList("HebingTowerIndex", {0, 1, 2, 3, 4, 5, 6, 7, 8, -1});
  store.SaveLong("Money", 0);
  session.Start();
  Bot bot(session);
  const auto frame = [&] {
    PlayDatas::lAllMoney = 0;  // the kills' pay is held back until the test hands it out
    bot.Think();
    session.Frame(1.0f / 60.0f);
  };
  // The first seconds hold the bot's first visit to the menu, which owns the touches while it runs.
  for (int i = 0; i < 600; ++i) frame();
  ASSERT_TRUE(GameRunManager::_instance && GameRunManager::_instance->started());
  for (int i = 0; i < 120; ++i) {
    frame();
    ASSERT_TRUE(session.scripted().idle()) << "frame " << i << ": the bot had nothing to do";
  }
  ASSERT_NE(MyDataManager::_instance, nullptr);
  PlayDatas::lAllMoney = MyDataManager::_instance->GetLstBuyTowerMoney(PlayDatas::nChooseTowerIndex);
  bot.Think();
  EXPECT_FALSE(session.scripted().idle()) << "the buy is tapped at once";
  for (int i = 0; i < 180; ++i) {
    session.Frame(1.0f / 60.0f);
    bot.Think();
  }
  EXPECT_EQ(bot.counts().towers_bought, 1) << "the board is full after one";
}

// A tap the bot queued can be taken by something that appears before it lands: a popup over the
// menu takes the tap on the menu's back button. The bot sees that the menu is still open, answers the
// popup, and closes the menu again instead of waiting on it for good.
TEST(BotTest, AMenuLeftOpenUnderAPopupIsClosedAgainAndPlayGoesOn) {
  testsupport::TempDir dir("ml-bot");
  const testsupport::QuietStderr quiet;
  GameSession::Options o;
  o.assetsDir = FindAssetsDir("/proc/self/exe");
  o.saveDir = dir.path().string();
  o.network = "online";
  o.ads = "never";
  GameSession session(o);
  SaveStores::Current().SaveBool("Guide", true);
  session.Start();
  Bot bot(session);
  const auto run = [&](double seconds) {
    const double end = session.world().time() + seconds;
    while (session.world().time() < end) {
      bot.Think();
      session.Frame(1.0f / 60.0f);
    }
  };
  run(10.0);  // before the bot's first visit to the menu
  ASSERT_NE(MenuUI::_instance, nullptr);
  ASSERT_NE(PlayUI::_instance, nullptr);
  GameObject* menu = MenuUI::_instance->gameObject;
  ASSERT_FALSE(menu->activeSelf());
  // The menu opens with no visit of the bot's under way, and a popup lands over it.
  Vector2 p;
  ASSERT_TRUE(BoardTargets::ScreenPoint(session.world(), session.camera(), "menu", p));
  session.scripted().Tap(p);
  for (int i = 0; i < 10; ++i) session.Frame(1.0f / 60.0f);
  ASSERT_TRUE(menu->activeSelf());
  PlayUI::_instance->SetRandomBox();
  ASSERT_STREQ(PlayUI::_instance->OpenPopup(), "box");
  run(5.0);
  EXPECT_EQ(PlayUI::_instance->OpenPopup(), nullptr) << "the popup is answered";
  EXPECT_FALSE(menu->activeSelf()) << "the menu is closed again";
  const double before = bot.IdleMax(session.world().time());
  run(120.0);
  EXPECT_LT(bot.IdleMax(session.world().time()), 60.0)
      << "the bot keeps playing (longest gap before: " << before << " s)";
}

// The bot sets the buy button to the highest level it may choose and saves up for it. When the money
// cannot reach that price for a long time (an emptied board earns nothing), it buys what it can pay for.
TEST(BotTest, AfterTenMinutesUnableToPayItChoosesALevelTheMoneyCovers) {
  testsupport::TempDir dir("ml-bot");
  const testsupport::QuietStderr quiet;
  GameSession::Options o;
  o.assetsDir = FindAssetsDir("/proc/self/exe");
  o.saveDir = dir.path().string();
  o.network = "online";
  o.ads = "never";
  GameSession session(o);
  SaveStore& store = SaveStores::Current();
  store.SaveBool("Guide", true);
  std::vector<bool> unlocked(50, false);
  for (int k = 0; k <= 10; ++k) unlocked[static_cast<size_t>(k)] = true;
  store.SaveBoolList("TowerLockState", unlocked);
  std::vector<int64_t> prices(50, int64_t{1} << 50);  // nothing the board will ever earn
  prices[0] = 100;
  store.SaveLongList("BuyTowerMoney", prices);
  store.SaveLong("Money", 1000);
  session.Start();
  Bot bot(session);
  const auto run = [&](double seconds) {
    const double end = session.world().time() + seconds;
    while (session.world().time() < end) {
      bot.Think();
      session.Frame(1.0f / 60.0f);
    }
  };
  run(120.0);
  EXPECT_EQ(PlayDatas::nChooseTowerIndex, 5) << "the highest level the list lets it choose";
  const int64_t bought = bot.counts().towers_bought;  // level-1 towers before the first visit
  run(600.0);
  EXPECT_EQ(PlayDatas::nChooseTowerIndex, 0) << "the one level the money covers";
  EXPECT_GT(bot.counts().towers_bought, bought);
}

}  // namespace
