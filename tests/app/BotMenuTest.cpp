// The bot's visits to the menu: the advert tower that only the player who buys with adverts takes, and
// the coins each visit spends, credited to what they bought at the game's own prices.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/ADSManager.h"
#include "ads/AdStats.h"
#include "app/Bot.h"
#include "app/GameSession.h"
#include "combat/CombatStats.h"
#include "core/PlayDatas.h"
#include "engine/savestore.h"
#include "save/MyDataManager.h"
#include "screens/MenuUI.h"
#include "scene/SceneData.h"
#include "support/ScopedSwitch.h"
#include "support/TempDir.h"

namespace {

/// A session on a fresh save folder whose tutorial is done, with the adverts as `ads` says.
struct BotSession {
  testsupport::TempDir dir{"ml-bot-menu"};
  const testsupport::QuietStderr quiet;
  std::unique_ptr<GameSession> session;

  explicit BotSession(const char* ads) {
    GameSession::Options o;
    o.assetsDir = FindAssetsDir("/proc/self/exe");
    o.saveDir = dir.path().string();
    o.network = "online";
    o.ads = ads;
    session = std::make_unique<GameSession>(o);
    SaveStores::Current().SaveBool("Guide", true);
  }
};

struct Played {
  int64_t advertTowers = 0;
  int64_t advertsCompleted = 0;
  /// Stored money price (before the offer discount) of the advert row's level, index 6, before and after:
  /// the reward raises it.
  int64_t priceBefore = 0, priceAfter = 0;
};

/// Levels 1 to 11 unlocked (so level 7 is the list's advert tower), a board with room, and money
/// prices no board earns: what the bot places comes from the menu, not from the buy button.
Played PlayTwoMinutes(Bot::Profile profile) {
  BotSession bs("always");
  GameSession& session = *bs.session;
  SaveStore& store = SaveStores::Current();
  std::vector<bool> unlocked(50, false);
  for (int k = 0; k <= 10; ++k) unlocked[static_cast<size_t>(k)] = true;
  store.SaveBoolList("TowerLockState", unlocked);
  store.SaveLongList("BuyTowerMoney", std::vector<int64_t>(50, int64_t{1} << 50));
  store.SaveLong("Money", 0);
  session.Start();
  for (int i = 0; i < 10; ++i) session.Frame(1.0f / 60.0f);  // the store is read on the first frames
  Played p;
  p.priceBefore = MyDataManager::_instance->lstLBuyTowerMoney[6];
  Bot bot(session, profile);
  const double end = session.world().time() + 120.0;
  while (session.world().time() < end) {
    bot.Think();
    session.Frame(1.0f / 60.0f);
  }
  p.advertTowers = AdStats::rewards[static_cast<size_t>(ADSManager::rewardType::BuyTower)];
  p.advertsCompleted = AdStats::completed;
  p.priceAfter = MyDataManager::_instance->lstLBuyTowerMoney[6];
  return p;
}

TEST(BotMenu, OnlyThePlayerWhoBuysWithAdvertsTakesTheListsAdvertTower) {
  const struct {
    Bot::Profile profile;
    const char* name;
    bool buys;
  } cases[] = {
      {Bot::Profile::Ads, "ads", true},
      {Bot::Profile::Steady, "steady", false},
      {Bot::Profile::NoAds, "noads", false},
  };
  for (const auto& c : cases) {
    const Played p = PlayTwoMinutes(c.profile);
    if (c.buys) {
      // Visits every 30 s from 30 s on: one advert tower a visit, each placed at the game's price rise.
      EXPECT_GE(p.advertTowers, 2) << c.name;
      EXPECT_GT(p.priceAfter, p.priceBefore) << c.name;
    } else {
      EXPECT_EQ(p.advertTowers, 0) << c.name;
      EXPECT_EQ(p.priceAfter, p.priceBefore) << c.name;
    }
    if (c.profile == Bot::Profile::NoAds) EXPECT_EQ(p.advertsCompleted, 0) << c.name;
  }
}

int64_t TrackCost(int32_t from, int32_t to) {
  int64_t c = 0;
  for (int32_t n = from; n < to; ++n) c += 5 * n + 5;
  return c;
}

TEST(BotMenu, EveryCoinSpentIsCreditedToWhatItBoughtAtItsPrice) {
  BotSession bs("never");  // no level-down: the enemy level only rises, each rise at its price
  GameSession& session = *bs.session;
  SaveStores::Current().SaveLong("Coin", 400);
  session.Start();
  MyDataManager* data = MyDataManager::_instance;
  ASSERT_NE(data, nullptr);
  const int64_t coinsBefore = data->GetCoin();
  const int64_t earnedBefore = CombatStats::coinsEarned;
  const int64_t levelBefore = data->GetEnemyLevel();
  Bot bot(session, Bot::Profile::Steady);
  // Ten minutes of play, then on until no visit is under way, so that every purchase is accounted.
  // Each touch in the menu has a coin drop land with it, as a coin enemy dying behind the menu does.
  const double end = session.world().time() + 600.0;
  while (session.world().time() < end || MenuUI::_instance->gameObject->activeSelf()) {
    const bool wasIdle = session.scripted().idle();
    bot.Think();
    if (wasIdle && !session.scripted().idle() && MenuUI::_instance->gameObject->activeSelf()) {
      data->AddCoin(3);
      CombatStats::EarnCoins(CombatStats::CoinSource::Enemy, 3);
    }
    session.Frame(1.0f / 60.0f);
  }
  for (int i = 0; i < 30; ++i) {
    bot.Think();
    session.Frame(1.0f / 60.0f);
  }
  const BotMenu::SinkTallies& spent = bot.menu().spentBySink();
  const auto at = [&](BotMenu::Sink s) { return static_cast<int64_t>(spent[static_cast<size_t>(s)]); };
  int64_t levelCost = 0;
  for (int64_t l = levelBefore; l < data->GetEnemyLevel(); ++l) levelCost += 2 + 2 * l;
  EXPECT_GT(data->GetEnemyLevel(), levelBefore);
  EXPECT_EQ(at(BotMenu::Sink::EnemyLevel), levelCost);
  EXPECT_EQ(at(BotMenu::Sink::Power), TrackCost(0, data->nPowerUpgradeLevel));
  EXPECT_EQ(at(BotMenu::Sink::Speed), TrackCost(0, data->nSpeedUpgradeLevel));
  EXPECT_EQ(at(BotMenu::Sink::Offer), TrackCost(0, data->nOfferUpgradeLevel));
  EXPECT_EQ(at(BotMenu::Sink::Towers), 0) << "the bot buys no tower for coins";
  EXPECT_GT(data->nPowerUpgradeLevel, 0);
  // Every coin that left the purse went to one of them, coins from play arriving meanwhile or not.
  int64_t total = 0;
  for (const Tally& t : spent) total += t;
  EXPECT_EQ(total, coinsBefore + (CombatStats::coinsEarned - earnedBefore) - data->GetCoin());
  EXPECT_EQ(bot.Report(0.0f)["coins_spent"].get<int64_t>(), total) << "the sim report's figure";
}

}  // namespace
