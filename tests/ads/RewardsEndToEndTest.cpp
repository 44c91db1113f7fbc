// Every advert offer of the menu and the popups, played through touches against the simulated
// networks: the offer opens the sponsored card, and closing it after the countdown grants the reward
// once while closing it early grants nothing (the chance level-up then places the tower paid for).

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/ADSManager.h"
#include "board/HebingParent.h"
#include "boosts/BoostStats.h"
#include "combat/CombatStats.h"
#include "combat/EnemyCreater.h"
#include "combat/Map.h"
#include "core/PlayDatas.h"
#include "core/PoolNames.h"
#include "core/PoolsManager.h"
#include "core/UITarget.h"
#include "platform/headless/MemorySaveStore.h"
#include "engine/pool.h"
#include "platform/sim/SimAdService.h"
#include "save/MyDataManager.h"
#include "screens/PlayUI.h"
#include "screens/PopupRegistry.h"
#include "support/PlayWorld.h"

namespace {

constexpr float kRewardSeconds = 2.0f;

class RewardsEndToEnd : public ::testing::Test {
 protected:
  void Start(const std::function<void(MemorySaveStore&)>& save, SimAdService::Fill fill = SimAdService::Fill::Always) {
    play.reset();  // the last case's scene ends before the next begins, as a restart would
    SimAdService::Config c;
    c.rewardedSeconds = kRewardSeconds;
    c.interstitialSeconds = 1.0f;
    ads = std::make_unique<SimAdService>(fill, c);
    Ads::SetCurrent(ads.get());
    store.Clear();
    store.SaveBool("Guide", true);
    if (save) save(store);
    play = std::make_unique<testsupport::PlayWorld>(store);
    Run(0.3f);  // the advert manager has subscribed
  }
  void TearDown() override {
    play.reset();
    Ads::SetCurrent(nullptr);
  }
  void Run(float seconds) {
    World& w = play->world();
    const double end = w.time() + seconds;
    while (w.time() + 1e-6 < end) {
      ads->Pump(1.0f / 60.0f);
      w.Tick(1.0f / 60.0f);
    }
  }
  void Settle() {
    while (!play->input().idle()) Run(1.0f / 60.0f);
    Run(3.0f / 60.0f);
  }
  /// Taps a shown `ui:` widget; fails the test when it is not touchable.
  bool TapUI(const std::string& name) {
    const UITarget::Place p = UITarget::Locate(name);
    EXPECT_EQ(p.where, UITarget::Where::Visible)
        << name << (p.cover ? " covered by " + p.cover->name : std::string()) << " open popup "
        << (PlayUI::_instance && PlayUI::_instance->OpenPopup() ? PlayUI::_instance->OpenPopup() : "none");
    if (p.where != UITarget::Where::Visible) return false;
    play->input().Tap(p.screen);
    Settle();
    return true;
  }
  void TapBoard(const std::string& target) {
    play->input().Tap(play->Screen(target));
    Settle();
  }
  /// Watches the advert that the offer opened, to the end or not, and closes it.
  void Watch(bool toTheEnd) {
    ASSERT_NE(ads->presentation(), nullptr) << "the offer showed no advert";
    EXPECT_EQ(ads->presentation()->format, AdFormat::Rewarded);
    if (toTheEnd) Run(kRewardSeconds + 0.1f);
    TapUI("ad/close");
    EXPECT_EQ(ads->presentation(), nullptr);
  }
  int Towers() const {
    int n = 0;
    for (int i = 0; i < 10; ++i) n += play->SlotLevel(i) > 0;
    return n;
  }

  std::unique_ptr<SimAdService> ads;
  MemorySaveStore store;
  std::unique_ptr<testsupport::PlayWorld> play;
};

// Every popup of the table, driven by nothing but its entry: opened by its key, it is the open popup
// (what the dump's "popup" reports) and counted for the report; either button, touched by its `ui:`
// name, answers it, the advert one once whatever advert it opened has been watched. A popup that the
// table and the scene data describe needs no other code for any of this.
TEST_F(RewardsEndToEnd, EveryPopupIsShownCountedAndAnsweredFromItsTableEntryAlone) {
  Start(nullptr);
  PlayUI* ui = PlayUI::_instance;
  ASSERT_NE(ui, nullptr);
  for (const PopupKind& p : PopupRegistry::All()) {
    for (const PopupKind::Button* b : {&p.other, &p.advert}) {
      const std::string name = PopupRegistry::UIName(p, *b);
      const Tally before = BoostStats::popups[PopupRegistry::IndexOf(p)];
      ui->Open(p);
      ASSERT_STREQ(ui->OpenPopup(), p.kind) << name;
      EXPECT_EQ(BoostStats::popups[PopupRegistry::IndexOf(p)], before + 1) << name;
      EXPECT_EQ(PlayDatas::bIsOpenUI, p.modal) << name;
      ASSERT_TRUE(TapUI(name));
      if (ads->presentation()) {
        Run(kRewardSeconds + 0.1f);
        ASSERT_TRUE(TapUI("ad/close")) << name;
      }
      EXPECT_EQ(ui->OpenPopup(), nullptr) << name << " answers the popup";
      EXPECT_FALSE(PlayDatas::bIsOpenUI) << name << " frees the board";
    }
  }
}

TEST_F(RewardsEndToEnd, AdvertBoughtTowerFromTheMenu) {
  for (bool watched : {true, false}) {
    Start([](MemorySaveStore& s) { s.SaveBoolList("TowerLockState", std::vector<bool>(10, true)); });
    TapBoard("menu");
    ASSERT_TRUE(TapUI("menu/tab/tower"));
    ASSERT_TRUE(TapUI("menu/adsbuy/6"));
    Watch(watched);
    ASSERT_TRUE(TapUI("menu/back"));
    EXPECT_EQ(Towers(), watched ? 1 : 0);
    if (watched) EXPECT_EQ(play->SlotLevel(0), 6);
    EXPECT_FALSE(PlayDatas::bIsOpenUI);
  }
}

TEST_F(RewardsEndToEnd, AnAdvertBoughtTowerAndItsPriceSurviveAKill) {
  Start([](MemorySaveStore& s) { s.SaveBoolList("TowerLockState", std::vector<bool>(10, true)); });
  const int64_t price = MyDataManager::_instance->lstLBuyTowerMoney[5];
  TapBoard("menu");
  ASSERT_TRUE(TapUI("menu/tab/tower"));
  ASSERT_TRUE(TapUI("menu/adsbuy/6"));
  Watch(true);
  ASSERT_EQ(play->SlotLevel(0), 6);
  // The game ends without any notification; the next start finds what the advert paid for.
  play.reset();
  play = std::make_unique<testsupport::PlayWorld>(store);
  EXPECT_EQ(play->SlotLevel(0), 6);
  EXPECT_EQ(MyDataManager::_instance->lstLBuyTowerMoney[5], price + price / 10);
}

TEST_F(RewardsEndToEnd, TheFiveFoldOfferClosesWhenFiveFoldMoneyEnds) {
  Start(nullptr);
  Map* map = Map::_instance;
  ASSERT_NE(map, nullptr);
  map->PlayFiveMoneyEFX();
  ASSERT_STREQ(PlayUI::_instance->OpenPopup(), "five");
  Run(map->fFiveMoneyTime - 0.5f);
  EXPECT_STREQ(PlayUI::_instance->OpenPopup(), "five");
  Run(1.0f);
  EXPECT_FALSE(PlayDatas::bIsFiveMoney);
  EXPECT_EQ(PlayUI::_instance->OpenPopup(), nullptr) << "nothing is left to lengthen";
  EXPECT_FALSE(PlayDatas::bIsOpenUI);
}

TEST_F(RewardsEndToEnd, EnemyLevelDownFromTheMenuLowersTheLevelOnce) {
  for (bool watched : {true, false}) {
    Start([](MemorySaveStore& s) { s.SaveInt("EnemyLevel", 3); });
    ASSERT_EQ(MyDataManager::_instance->GetEnemyLevel(), 3);
    TapBoard("menu");
    ASSERT_TRUE(TapUI("menu/tab/user"));
    ASSERT_TRUE(TapUI("menu/leveldown"));
    Watch(watched);
    EXPECT_EQ(MyDataManager::_instance->GetEnemyLevel(), watched ? 2 : 3);
    EXPECT_EQ(PlayDatas::lEnemyLevel, watched ? 2 : 3);
    ASSERT_TRUE(TapUI("menu/back"));
  }
}

TEST_F(RewardsEndToEnd, LargerBoxGivesFourTowersOnlyForAWatchedAdvert) {
  for (bool watched : {true, false}) {
    Start(nullptr);
    HebingParent::_instance->CreateTowerBox4();
    Run(1.0f);
    TapBoard("slot:0");
    ASSERT_TRUE(TapUI("popup/box/ads"));
    Watch(watched);
    Run(1.0f);
    EXPECT_EQ(Towers(), watched ? 4 : 0) << "a skipped advert loses the box";
    EXPECT_FALSE(PlayDatas::bIsOpenUI);
  }
}

TEST_F(RewardsEndToEnd, ChanceLevelUpPlacesTheHigherTowerOnlyForAWatchedAdvert) {
  for (bool watched : {true, false}) {
    Start(nullptr);
    HebingParent::_instance->nChanceLevelUpTower = 100;
    TapBoard("buy");
    ASSERT_TRUE(TapUI("popup/chance/ads"));
    Watch(watched);
    Run(1.0f);
    EXPECT_EQ(play->SlotLevel(0), watched ? 2 : 1);
    EXPECT_EQ(Towers(), 1);
    EXPECT_FALSE(PlayDatas::bIsOpenUI);
  }
}

TEST_F(RewardsEndToEnd, DoubleCoinsOnlyForAWatchedAdvert) {
  for (bool watched : {true, false}) {
    Start(nullptr);
    PlayUI::_instance->SetGetCoin();
    Run(0.5f);
    const int64_t coins = MyDataManager::_instance->GetCoin();
    const int64_t earned = CombatStats::coinsEarned;
    const auto bySource = CombatStats::coinsBySource;
    const int64_t offered = PlayUI::_instance->lCoin;
    ASSERT_TRUE(TapUI("popup/coin/two"));
    Watch(watched);
    EXPECT_EQ(MyDataManager::_instance->GetCoin(), coins + (watched ? 2 * offered : 0));
    EXPECT_EQ(CombatStats::coinsEarned, earned + (watched ? 2 * offered : 0)) << "the reports' coin tally";
    const auto advert = static_cast<size_t>(CombatStats::CoinSource::Advert);
    for (size_t k = 0; k < bySource.size(); ++k)
      EXPECT_EQ(CombatStats::coinsBySource[k], bySource[k] + (k == advert && watched ? 2 * offered : 0))
          << "source " << k;
    // Skipped, the popup is still there, and the board stays blocked under it.
    EXPECT_EQ(UITarget::Locate("popup/coin/one").where == UITarget::Where::Visible, !watched);
    EXPECT_EQ(PlayDatas::bIsOpenUI, !watched);
  }
}

TEST_F(RewardsEndToEnd, TheLargerBoxEnemyComesOnlyWhileAdvertsAreReady) {
  for (SimAdService::Fill fill : {SimAdService::Fill::Always, SimAdService::Fill::Never}) {
    Start(nullptr, fill);
    // A box enemy is due at the next wave (they come every 35 to 119 s while a merge slot is free).
    EnemyCreater::_instance->fTowerBoxCreateNeedTime = 0.0f;
    const Pool& pool = *PoolsManager::POOL_OBJS;
    int large = 0, small = 0;
    for (int second = 0; second < 10; ++second) {
      Run(1.0f);
      large = std::max(large, pool.SpawnedCount(PoolNames::EnemyTowerBox4));
      small = std::max(small, pool.SpawnedCount(PoolNames::EnemyTowerBox2));
    }
    const bool ready = fill == SimAdService::Fill::Always;
    EXPECT_EQ(large > 0, ready);
    EXPECT_EQ(small > 0, !ready);
  }
}

TEST_F(RewardsEndToEnd, BoostOffersShowAnInterstitialAndGrantNothingMore) {
  Start(nullptr);
  PlayUI::_instance->ShowDoublePowerParentADSUI();
  Run(0.5f);
  ASSERT_TRUE(TapUI("popup/power/ads"));
  ASSERT_NE(ads->presentation(), nullptr);
  EXPECT_EQ(ads->presentation()->format, AdFormat::Interstitial);
  EXPECT_EQ(UITarget::Locate("ad/close").where, UITarget::Where::Hidden) << "not closable at once";
  Run(1.1f);
  ASSERT_TRUE(TapUI("ad/close"));
  EXPECT_FALSE(PlayDatas::bIsOpenUI);
}

}  // namespace
