#include "app/BotMenu.h"

#include <algorithm>

#include "ads/ADSManager.h"
#include "app/BotBoosts.h"
#include "app/GameSession.h"
#include "app/UIScrollTo.h"
#include "board/BoardTargets.h"
#include "board/HebingParent.h"
#include "combat/CombatStats.h"
#include "core/PlayDatas.h"
#include "core/UITarget.h"
#include "engine/ads.h"
#include "engine/ui.h"
#include "save/MyDataManager.h"
#include "screens/MenuUI.h"
#include "screens/PlayUI.h"

namespace {
/// Game seconds between two visits to the menu.
constexpr double kVisitInterval = 30.0;
/// The enemy level is sampled this often for the report's curve.
constexpr double kSampleSeconds = 60.0;
/// A visit ends after this many touches whatever is left to buy.
constexpr int kMaxTouches = 24;
constexpr int kMaxScrolls = 40;
/// Taps on the menu's back button that did not close it before the back key is used instead.
constexpr int kMaxCloseTaps = 3;
/// The towers clear the waves easily while the front enemy stays this far (as a share of the lane).
constexpr float kEasyFront = 0.6f;
/// Game seconds in which no visit found the money covering the highest choosable level's price, after
/// which visits choose the highest level the money covers, until it covers the highest again.
constexpr double kStallSeconds = 600.0;

int32_t TrackPrice(int32_t n) { return 5 * n + 5; }

/// The sink a tap on that widget pays into, or Count for one that costs no coins.
BotMenu::Sink SinkOf(const std::string& name) {
  using Sink = BotMenu::Sink;
  if (name == "menu/levelup") return Sink::EnemyLevel;
  if (name == "menu/power") return Sink::Power;
  if (name == "menu/speed") return Sink::Speed;
  if (name == "menu/offer") return Sink::Offer;
  if (name.rfind("menu/coinbuy/", 0) == 0) return Sink::Towers;
  return Sink::Count;
}
}  // namespace

void BotMenu::Sample() {
  const double t = session_.world().time();
  while (t + 1e-6 >= nextSample_) {
    enemyLevelCurve_.push_back(PlayDatas::lEnemyLevel);
    nextSample_ += kSampleSeconds;
  }
  enemyLevelMax_ = std::max(enemyLevelMax_, PlayDatas::lEnemyLevel);
}

void BotMenu::Account() {
  const MyDataManager* data = MyDataManager::_instance;
  if (!data || coinsBefore_ < 0) return;
  // Coins that play brought in since the tap (a coin enemy dying behind the menu) would hide part of
  // the price in the difference alone.
  const int64_t spent = coinsBefore_ + (CombatStats::coinsEarned - earnedBefore_) - data->GetCoin();
  if (spent > 0) {
    coinsSpent_ += spent;
    if (upgradeTap_) ++upgrades_;
    if (sink_ != Sink::Count) spentBySink_[static_cast<size_t>(sink_)] += spent;
  }
  coinsBefore_ = -1;
  upgradeTap_ = false;
  sink_ = Sink::Count;
}

bool BotMenu::WavesEasy() const {
  return CombatStats::enemiesReachedEnd == reachedEndSeen_ && PlayDatas::fEnemyMoveSpeedTime > kEasyFront;
}

bool BotMenu::TryAdvertTower() {
  if (!buysWithAdverts_ || advertTowerTried_) return false;
  const MenuUI* menu = MenuUI::_instance;
  const ADSManager* ads = ADSManager::_instance;
  int k = 0;
  while (menu && k < MenuUI::kLevels && menu->rowsShown()[static_cast<size_t>(k)] != MenuUI::Row::Ads) ++k;
  const std::string name = "menu/adsbuy/" + std::to_string(k + 1);
  // The button is greyed when no advert was ready as the menu opened (the list is not recoloured while
  // it stays open), and the reward is lost on a full board.
  if (k == MenuUI::kLevels || !ads || !ads->GetVideoReady() || !botboosts::Touchable(name) ||
      !HebingParent::_instance || !HebingParent::_instance->HaveHebingPlace()) {
    advertTowerTried_ = true;
    return false;
  }
  if (!towerTab_ && UITarget::Locate(name).where == UITarget::Where::Hidden) {
    towerTab_ = true;
    return TapUI("menu/tab/tower");
  }
  // A clipped row is scrolled to first, and the tap comes on a later touch.
  advertTowerTried_ = UITarget::Locate(name).where == UITarget::Where::Visible;
  if (TapUI(name)) return true;
  advertTowerTried_ = true;
  return false;
}

bool BotMenu::TapUI(const std::string& name) {
  const UITarget::Place p = UITarget::Locate(name);
  if (p.where == UITarget::Where::Visible) {
    const MyDataManager* data = MyDataManager::_instance;
    coinsBefore_ = data ? data->GetCoin() : -1;
    earnedBefore_ = CombatStats::coinsEarned;
    sink_ = SinkOf(name);
    session_.scripted().Tap(p.screen);
    ++touches_;
    return true;
  }
  if (p.where == UITarget::Where::Clipped && scrolls_ < kMaxScrolls && QueueScrollTowards(session_.scripted(), p)) {
    ++scrolls_;
    return true;
  }
  return false;
}

bool BotMenu::NextTouch() {
  MenuUI* menu = MenuUI::_instance;
  MyDataManager* data = MyDataManager::_instance;
  if (!menu || !data || touches_ >= kMaxTouches) return false;
  const UISystem* ui = UISystem::Current();
  if (ui && ui->coastingPanel()) return true;  // wait for the list to stop

  // The buy button buys the highest level the list lets it choose. After a long stretch in which the
  // money never covered that price it buys the highest level the money covers (else level 1): an emptied
  // board's income may never reach the price while the hazard takes money, and play would stop for good.
  const auto choosable = [&](int k) { return menu->rowsShown()[static_cast<size_t>(k)] == MenuUI::Row::Choose; };
  int best = 0;
  for (int k = 1; k < MenuUI::kLevels; ++k)
    if (choosable(k)) best = k;
  const double now = session_.world().time();
  if (data->GetLstBuyTowerMoney(best) <= PlayDatas::lAllMoney) highestCoveredAt_ = now;
  if (now - highestCoveredAt_ > kStallSeconds) {
    best = 0;
    for (int k = 1; k < MenuUI::kLevels; ++k)
      if (choosable(k) && data->GetLstBuyTowerMoney(k) <= PlayDatas::lAllMoney) best = k;
  }
  if (best != PlayDatas::nChooseTowerIndex) {
    const std::string choose = "menu/choose/" + std::to_string(best + 1);
    // The menu opens on the tab it was left on: the tower list may have to be brought up first.
    if (!towerTab_ && UITarget::Locate(choose).where == UITarget::Where::Hidden) {
      towerTab_ = true;
      return TapUI("menu/tab/tower");
    }
    return TapUI(choose);
  }
  if (TryAdvertTower()) return true;
  scrolls_ = 0;

  if (!userTab_) {
    userTab_ = true;
    return TapUI("menu/tab/user");
  }
  const int64_t coins = data->GetCoin();
  // Harder enemies pay more: worth it while none gets through and the front stays far away.
  if (!levelUpTried_ && WavesEasy() && data->GetEnemyLevel() < MenuUI::kMaxEnemyLevel &&
      coins >= data->GetLevelUpNeedCoin()) {
    levelUpTried_ = true;
    return TapUI("menu/levelup");
  }
  // The cheapest upgrade that is still open.
  struct Track {
    const char* name;
    int32_t stored, play;
  };
  const Track tracks[3] = {{"menu/power", data->nPowerUpgradeLevel, PlayDatas::nPowerUpLevel},
                           {"menu/speed", data->nSpeedUpgradeLevel, PlayDatas::nSpeedUpLevel},
                           {"menu/offer", data->nOfferUpgradeLevel, PlayDatas::nOfferUpLevel}};
  const Track* pick = nullptr;
  for (const Track& t : tracks)
    if (t.stored < MyDataManager::kMaxUpgradeLevel && (!pick || t.play < pick->play)) pick = &t;
  if (pick && coins >= TrackPrice(pick->play)) {
    upgradeTap_ = true;
    return TapUI(pick->name);
  }
  return false;
}

bool BotMenu::Think(bool menuInUse) {
  World& w = session_.world();
  Sample();
  MenuUI* menu = MenuUI::_instance;
  if (!menu) return false;
  switch (step_) {
    case Step::Idle: {
      // The menu is open although no visit is under way: a tap meant to close it went elsewhere.
      if (menu->gameObject->activeSelf()) return menuInUse ? false : Close();
      if (w.time() < nextVisit_ || PlayDatas::bIsOpenUI || PlayDatas::bIsOpenCantBuyTowerUI ||
          PlayDatas::bIsShowRandomDel)
        return false;
      nextVisit_ = w.time() + kVisitInterval;
      Vector2 p;
      if (!BoardTargets::ScreenPoint(w, session_.camera(), "menu", p)) return false;
      session_.scripted().Tap(p);
      step_ = Step::Opening;
      return true;
    }
    case Step::Opening:
      if (!menu->gameObject->activeSelf()) {
        step_ = Step::Idle;  // the tap did not open it (something else took it)
        return false;
      }
      step_ = Step::InMenu;
      touches_ = scrolls_ = 0;
      levelUpTried_ = userTab_ = towerTab_ = advertTowerTried_ = false;
      return true;
    case Step::InMenu:
      // The advert of a purchase plays over the menu: the advert part of the bot watches it.
      if (buysWithAdverts_ && Ads::Current().presentation()) return false;
      Account();
      if (!menu->gameObject->activeSelf()) {
        step_ = Step::Idle;
        return false;
      }
      if (NextTouch()) return true;
      reachedEndSeen_ = CombatStats::enemiesReachedEnd;
      closeTaps_ = 0;
      return Close();
    case Step::Closing:
      // The back tap is checked: a popup that opened just as it was queued takes it instead.
      if (!menu->gameObject->activeSelf()) {
        step_ = Step::Idle;
        return false;
      }
      return Close();
  }
  return false;
}

bool BotMenu::Close() {
  step_ = Step::Closing;
  if (PlayUI::_instance && PlayUI::_instance->OpenPopup()) return false;
  if (closeTaps_ < kMaxCloseTaps && TapUI("menu/back")) {
    ++closeTaps_;
    return true;
  }
  session_.scripted().Back();
  closeTaps_ = 0;
  return true;
}

void BotMenu::Report(nlohmann::ordered_json& j) const {
  j["coins_spent"] = coinsSpent_;
  j["upgrades"] = upgrades_;
  j["enemy_level_max"] = enemyLevelMax_;
  j["enemy_level"] = enemyLevelCurve_;
}
