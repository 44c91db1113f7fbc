#include "app/BotMenu.h"

#include <algorithm>

#include "app/GameSession.h"
#include "app/UIScrollTo.h"
#include "board/BoardTargets.h"
#include "combat/CombatStats.h"
#include "core/PlayDatas.h"
#include "core/UITarget.h"
#include "engine/ui.h"
#include "save/MyDataManager.h"
#include "screens/MenuUI.h"

namespace {
/// Game seconds between two visits to the menu.
constexpr double kVisitInterval = 30.0;
/// The enemy level is sampled this often for the report's curve.
constexpr double kSampleSeconds = 60.0;
/// A visit ends after this many touches whatever is left to buy.
constexpr int kMaxTouches = 24;
constexpr int kMaxScrolls = 40;
/// The towers clear the waves easily while the front enemy stays this far (as a share of the lane).
constexpr float kEasyFront = 0.6f;

int32_t TrackPrice(int32_t n) { return 5 * n + 5; }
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
  const int64_t now = data->GetCoin();
  if (now < coinsBefore_) {
    coinsSpent_ += coinsBefore_ - now;
    if (upgradeTap_) ++upgrades_;
  }
  coinsBefore_ = -1;
  upgradeTap_ = false;
}

bool BotMenu::TapUI(const std::string& name) {
  const UITarget::Place p = UITarget::Locate(name);
  if (p.where == UITarget::Where::Visible) {
    const MyDataManager* data = MyDataManager::_instance;
    coinsBefore_ = data ? data->GetCoin() : -1;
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

  // The buy button buys the highest level the list lets it choose.
  int best = 0;
  for (int k = 0; k < MenuUI::kLevels; ++k)
    if (menu->rowsShown()[static_cast<size_t>(k)] == MenuUI::Row::Choose) best = k;
  if (best != PlayDatas::nChooseTowerIndex) return TapUI("menu/choose/" + std::to_string(best + 1));
  scrolls_ = 0;

  if (!userTab_) {
    userTab_ = true;
    return TapUI("menu/tab/user");
  }
  const int64_t coins = data->GetCoin();
  // Harder enemies pay more: worth it while none gets through and the front stays far away.
  const bool easy = CombatStats::enemiesReachedEnd == reachedEndSeen_ && PlayDatas::fEnemyMoveSpeedTime > kEasyFront;
  if (!levelUpTried_ && easy && data->GetEnemyLevel() < MenuUI::kMaxEnemyLevel && coins >= data->GetLevelUpNeedCoin()) {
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

bool BotMenu::Think() {
  World& w = session_.world();
  Sample();
  MenuUI* menu = MenuUI::_instance;
  if (!menu) return false;
  switch (step_) {
    case Step::Idle: {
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
      levelUpTried_ = userTab_ = false;
      return true;
    case Step::InMenu:
      Account();
      if (!menu->gameObject->activeSelf()) {
        step_ = Step::Idle;
        return false;
      }
      if (NextTouch()) return true;
      reachedEndSeen_ = CombatStats::enemiesReachedEnd;
      if (!TapUI("menu/back")) menu->OnBack(nullptr);
      step_ = Step::Idle;
      return true;
  }
  return false;
}

void BotMenu::Report(nlohmann::ordered_json& j) const {
  j["coins_spent"] = coinsSpent_;
  j["upgrades"] = upgrades_;
  j["enemy_level_max"] = enemyLevelMax_;
  j["enemy_level"] = enemyLevelCurve_;
}
